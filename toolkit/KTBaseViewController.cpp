/*
 * Routes the outcome of each request to a screen's handlers, held in two maps keyed by names built
 * from the request type. Registration and lookup build the key with the same function, so they
 * meet whenever the type text is equal. Delivery asks the virtual lookup for a handler and runs
 * it, or logs a warning and drops the outcome. When a typed success handler gets a result of the
 * wrong class, resultOfAnotherClass turns it into a failure of the same request type.
 */
#include "toolkit/KTBaseViewController.h"

#include "platform/log/Log.h"
#include "toolkit/KTErrors.h"

#include <stdexcept>

namespace {

constexpr std::string_view kTag = "KTBaseViewController";

}  // namespace

std::string describeRequestIdentifier(const KTRequestIdentifier& identifier) {
    // Type "Login" with number 7 gives "<KTRequestIdentifier: Login 7>".
    return "<KTRequestIdentifier: " + identifier.requestType() + " " +
           std::to_string(identifier.requestId()) + ">";
}

platform::di::Container& KTBaseViewController::container() const {
    // The pointer is set by the injection or the container's hook, both after construction, so a
    // call from a screen's constructor throws even under make().
    if (container_ == nullptr) {
        throw std::logic_error("A screen made without a container has none to give");
    }
    return *container_;
}

std::string KTBaseViewController::successSelectorName(std::string_view requestType) {
    return "request" + std::string(requestType) + "DidSucceedWithResult:";
}

std::string KTBaseViewController::errorSelectorName(std::string_view requestType) {
    return "request" + std::string(requestType) + "DidFailWithError:";
}

void KTBaseViewController::onRequestSuccess(std::string_view requestType, SuccessHandler handler) {
    successHandlers_.insert_or_assign(successSelectorName(requestType), std::move(handler));
}

void KTBaseViewController::onRequestFailure(std::string_view requestType, ErrorHandler handler) {
    errorHandlers_.insert_or_assign(errorSelectorName(requestType), std::move(handler));
}

KTBaseViewController::SuccessHandler KTBaseViewController::successSelectorForRequestId(
    const KTRequestIdentifier& identifier) const {
    // An empty type would give the key "requestDidSucceedWithResult:", so it is refused here and a
    // handler registered under an empty type is not reached.
    if (identifier.requestType().empty()) {
        platform::log::warning(
            kTag, "Trying to get a success selector with an identifier without type : " +
                      describeRequestIdentifier(identifier));
        return nullptr;
    }
    auto it = successHandlers_.find(successSelectorName(identifier.requestType()));
    // Returns a copy, so a running handler may replace its own entry in the map without destroying
    // itself.
    return it == successHandlers_.end() ? nullptr : it->second;
}

KTBaseViewController::ErrorHandler KTBaseViewController::errorSelectorForRequestId(
    const KTRequestIdentifier& identifier) const {
    if (identifier.requestType().empty()) {
        platform::log::warning(
            kTag, "Trying to get an error selector with an identifier without type : " +
                      describeRequestIdentifier(identifier));
        return nullptr;
    }
    auto it = errorHandlers_.find(errorSelectorName(identifier.requestType()));
    return it == errorHandlers_.end() ? nullptr : it->second;
}

void KTBaseViewController::requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                                             const std::any& result) {
    // An empty std::function tests false, so a handler registered empty is treated like a missing
    // one. An exception thrown by the handler passes on to the caller.
    if (SuccessHandler handler = successSelectorForRequestId(identifier)) {
        handler(result);
        return;
    }
    platform::log::warning(
        kTag, "No custom success selector found for request of type : " + identifier.requestType());
}

void KTBaseViewController::requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                                         const platform::Error& error) {
    // The lookup is virtual, so a screen's override can supply a handler that was never registered
    // in the map.
    if (ErrorHandler handler = errorSelectorForRequestId(identifier)) {
        handler(error);
        return;
    }
    platform::log::warning(
        kTag, "No custom error selector found for request of type : " + identifier.requestType());
}

// A result the handler cannot take is a fault of the core, not an answer of the
// server: the screen hears of it as a failure, so that it does not wait for ever.
void KTBaseViewController::resultOfAnotherClass(const std::string& requestType,
                                                const std::string& expected,
                                                const std::string& arrived) {
    // For type "Login", expected "Account" and arrived "no result", this reads "The result of a
    // request of type Login is no result, not a Account as its handler takes". The same text goes
    // to the log and into the error.
    const std::string text = "The result of a request of type " + requestType + " is " + arrived +
                             ", not a " + expected + " as its handler takes";
    platform::log::error(kTag, text);
    // Only the type text is at hand here, not an identifier, so the map is searched directly and
    // an override of errorSelectorForRequestId is not asked.
    const auto handler = errorHandlers_.find(errorSelectorName(requestType));
    // With no failure handler the screen hears nothing, and the two log lines are the only trace.
    if (handler == errorHandlers_.end()) {
        platform::log::warning(
            kTag, "No custom error selector found for request of type : " + requestType);
        return;
    }
    // A copy: the handler may register handlers anew.
    const ErrorHandler fail = handler->second;
    fail(platform::Error(KTBaseViewControllerErrorDomain,
                         KTBaseViewControllerError::UnexpectedResult, text));
}
