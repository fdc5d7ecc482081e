#pragma once

#include "platform/di/Container.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The base of the screen controllers, free of any widget toolkit (a screen derives
// from its widget class and from this). It does two things for every screen:
//
// - When the screen is made (make(), or injectProperties() for a screen that the
//   window system made) the properties the screen class declares in
//   declareInjections are filled from the client core's container, which the shell
//   passes: a class that never registered itself is made anew; an interface that
//   nothing is bound to is a programming error (platform::di::MissingBindingError)
//   and the screen is not made. make() then runs the screen's awakeFromNib(), when
//   it has one.
//
// - As the screen's KTAsyncRequestDelegate it forwards each result to the screen's
//   handler named "request" + request type + "DidSucceedWithResult:" and each error
//   to the one named "request" + request type + "DidFailWithError:". A screen
//   registers its handlers under those names with onRequestSuccess/onRequestFailure;
//   a result without a handler is logged and dropped.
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
        if (platform::di::Injections<Screen>::declared().empty()) {
            return;
        }
        container.injectProperties(screen);
    }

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

  protected:
    // Registers the handler named after the request type, replacing an earlier one.
    void onRequestSuccess(std::string_view requestType, SuccessHandler handler);
    void onRequestFailure(std::string_view requestType, ErrorHandler handler);

  private:
    std::map<std::string, SuccessHandler, std::less<>> successHandlers_;
    std::map<std::string, ErrorHandler, std::less<>> errorHandlers_;
};

// A request identifier for log lines: its type and number, never its token.
std::string describeRequestIdentifier(const KTRequestIdentifier& identifier);
