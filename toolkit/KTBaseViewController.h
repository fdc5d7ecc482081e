#pragma once

#include "platform/di/Container.h"
#include "platform/di/TypeName.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBaseRequest.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

// A request class as the typed handlers take it: its class name, fixed by its
// declaration, and the class of the result it is answered with (void for a request
// answered with success alone).
template <typename Request>
concept KTNamedRequest = requires {
    { Request::kClassName } -> std::convertible_to<std::string_view>;
    typename Request::Answer;
};

// The base of the screen controllers, free of any widget toolkit (a screen derives
// from its widget class and from this). It does two things for every screen:
//
// - When the screen is made (make(), a lookup of the screen's class in a container,
//   or injectProperties() for a screen that the window system made) the properties
//   the screen class declares in declareInjections are filled from the client core's
//   container that made the screen's owner: a class that never registered itself is
//   made anew; an interface that nothing is bound to is a programming error
//   (platform::di::MissingBindingError) and the screen is not made. The screen keeps
//   that container (container()) for the screens and cells it makes later. make()
//   then runs the screen's awakeFromNib(); after a lookup its owner runs it, once it
//   has wired the screen, as for the screens of an interface file.
//
// - As the screen's KTAsyncRequestDelegate it forwards each result to the screen's
//   handler named "request" + request type + "DidSucceedWithResult:" and each error
//   to the one named "request" + request type + "DidFailWithError:". A screen
//   registers its handlers with the typed onRequestSuccess/onRequestFailure, which
//   derive the name from the request class and unwrap the result once; a result
//   without a handler is logged and dropped.
class KTBaseViewController : public KTAsyncRequestDelegate {
  public:
    using SuccessHandler = std::function<void(const std::any& result)>;
    using ErrorHandler = std::function<void(const platform::Error& error)>;

    template <typename Screen, typename... Args>
    static std::shared_ptr<Screen> make(platform::di::Container& container, Args&&... args) {
        auto screen = std::make_shared<Screen>(std::forward<Args>(args)...);
        injectProperties(container, *screen);
        // The screen's own set-up, once its interface is loaded and its needs are filled.
        if constexpr (requires { screen->awakeFromNib(); }) {
            screen->awakeFromNib();
        }
        return screen;
    }

    // A screen class that declares no needs is left alone, without a container lookup.
    template <typename Screen>
    static void injectProperties(platform::di::Container& container, Screen& screen) {
        screen.container_ = &container;
        if (platform::di::Injections<Screen>::declared().empty()) {
            return;
        }
        container.injectProperties(screen);
    }

    // The container's set-up hook, once the needs are filled: the screen keeps the
    // container that made it.
    void awakeFromContainer(platform::di::Container& container) { container_ = &container; }

    // The container that made the screen; the screens and cells it makes come from it.
    // A screen made without one has none to give: a programming error.
    platform::di::Container& container() const;

    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;

    // The screen's handler for the request's type, or none. A screen may override them.
    virtual SuccessHandler successSelectorForRequestId(const KTRequestIdentifier& identifier) const;
    virtual ErrorHandler errorSelectorForRequestId(const KTRequestIdentifier& identifier) const;

    // "request<Type>DidSucceedWithResult:" and "request<Type>DidFailWithError:".
    static std::string successSelectorName(std::string_view requestType);
    static std::string errorSelectorName(std::string_view requestType);

    // "Login" for LoginRequest: the type its identifiers carry.
    template <KTNamedRequest Request>
    static std::string requestTypeOf() {
        return KTBaseRequest::typeForClassName(Request::kClassName);
    }

  protected:
    // The handler of the request's results, which takes the result in the class the
    // request is answered with; a handler of another class does not compile. A
    // result that arrives in another class all the same is an error: it goes to the
    // request's failure handler (KTBaseViewControllerError::UnexpectedResult), and
    // is logged.
    template <KTNamedRequest Request, typename Result>
    void onRequestSuccess(std::function<void(const std::shared_ptr<Result>&)> handler) {
        static_assert(!std::is_void_v<typename Request::Answer>,
                      "this request is answered with success alone: take no result, "
                      "onRequestSuccess<Request>(std::function<void()>)");
        static_assert(std::is_same_v<typename Request::Answer, Result>,
                      "this request is answered with another result class (Request::Answer)");
        std::string type = requestTypeOf<Request>();
        onRequestSuccess(type, [this, type, handler = std::move(handler)](const std::any& result) {
            if (auto typed = requestResultAs<Result>(result)) {
                handler(typed);
                return;
            }
            resultOfAnotherClass(type, platform::di::typeName<Result>(),
                                 describeResult<typename Result::DeliveredAs>(result));
        });
    }

    // The handler of the request's success that reads no result: a request answered
    // with success alone, or one whose result the screen has no use for.
    template <KTNamedRequest Request>
    void onRequestSuccess(std::function<void()> handler) {
        onRequestSuccess(requestTypeOf<Request>(),
                         [handler = std::move(handler)](const std::any&) { handler(); });
    }

    template <KTNamedRequest Request>
    void onRequestFailure(ErrorHandler handler) {
        onRequestFailure(requestTypeOf<Request>(), std::move(handler));
    }

    // Registers the handler named after the request type, replacing an earlier one.
    void onRequestSuccess(std::string_view requestType, SuccessHandler handler);
    void onRequestFailure(std::string_view requestType, ErrorHandler handler);

  private:
    // What a result handler was given instead of its class, for the log.
    template <typename Delivered>
    static std::string describeResult(const std::any& result) {
        const auto* held = std::any_cast<std::shared_ptr<Delivered>>(&result);
        if (!result.has_value() || (held && !*held)) {
            return "no result";
        }
        return "a " + (held ? platform::di::typeName(typeid(**held))
                            : platform::di::typeName(result.type()));
    }
    void resultOfAnotherClass(const std::string& requestType, const std::string& expected,
                              const std::string& arrived);

    platform::di::Container* container_ = nullptr;
    std::map<std::string, SuccessHandler, std::less<>> successHandlers_;
    std::map<std::string, ErrorHandler, std::less<>> errorHandlers_;
};

// A request identifier for log lines: its type and number, never its token.
std::string describeRequestIdentifier(const KTRequestIdentifier& identifier);
