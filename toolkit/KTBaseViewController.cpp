#include "toolkit/KTBaseViewController.h"

#include "platform/log/Log.h"

namespace {

constexpr std::string_view kTag = "KTBaseViewController";

}  // namespace

std::string describeRequestIdentifier(const KTRequestIdentifier& identifier) {
    return "<KTRequestIdentifier: " + identifier.requestType() + " " +
           std::to_string(identifier.requestId()) + ">";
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
    if (identifier.requestType().empty()) {
        platform::log::warning(
            kTag, "Trying to get a success selector with an identifier without type : " +
                      describeRequestIdentifier(identifier));
        return nullptr;
    }
    auto it = successHandlers_.find(successSelectorName(identifier.requestType()));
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
    if (SuccessHandler handler = successSelectorForRequestId(identifier)) {
        handler(result);
        return;
    }
    platform::log::warning(
        kTag, "No custom success selector found for request of type : " + identifier.requestType());
}

void KTBaseViewController::requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                                         const platform::Error& error) {
    if (ErrorHandler handler = errorSelectorForRequestId(identifier)) {
        handler(error);
        return;
    }
    platform::log::warning(
        kTag, "No custom error selector found for request of type : " + identifier.requestType());
}
