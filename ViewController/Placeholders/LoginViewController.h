#pragma once

#include "ViewController/App/BackgroundLogout.h"
#include "ViewController/Placeholders/PlaceholderScreen.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection-control/ConnectionDelegate.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "platform/di/Injections.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class LoginViewController;
}

// The log-in screen, until it is built: the operations the application calls on it,
// its no-network message, and its log-ins, log-outs and reconnection through the
// connection controller as the real screen will make them. After a log-in it shows
// the home screen (the own profile waits for the profile screens).
class LoginViewController : public PlaceholderScreen,
                            public ConnectionDelegate,
                            public DisconnectionDelegate {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<LoginViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("connectionController", &LoginViewController::connectionController_);
        in.property("userSessionHolder", &LoginViewController::userSessionHolder_);
        in.property("backgroundLogout", &LoginViewController::backgroundLogout_);
    }

    LoginViewController();
    ~LoginViewController() override;

    void viewDidDisappear() { record("viewDidDisappear"); }
    void signUpWithLogin(const QString& login, const QString& password);
    // YES clears the no-network message, NO shows it ("no_network_key").
    void updateReachabilityWithValue(bool reachable);
    QString errorText() const;

    // The log-in with an e-mail address and a password, as the log-in button.
    void logIn(const std::string& login, const std::string& password);
    // The log-out with presence; the synchronous one, run off the main thread, after
    // which `done` runs on the main queue.
    void logout();
    void syncLogout(std::function<void()> done = {});
    // The automatic log-in from the stored session token.
    void reconnect();

    // ConnectionDelegate, for the log-ins this screen starts; the application also
    // forwards a background reconnection's success while the screen is shown.
    void connectionDidSucceedWithType(AuthenticationType type) override;
    void connectionWithTypeDidFailedWithCause(AuthenticationType type, std::int32_t cause) override;
    // The last reachability the application reported; asked on the connection thread.
    bool isReachable() override { return reachable_.load(); }

    // DisconnectionDelegate.
    void disconnectionDidSucceed() override { hidePopup(); }
    void disconnectionDidFailedWithError(const platform::Error& /*error*/) override { hidePopup(); }

  private:
    std::weak_ptr<LoginViewController> weakSelf();
    void loadUserData();

    std::unique_ptr<Ui::LoginViewController> ui_;
    std::shared_ptr<ConnectionController> connectionController_;
    std::shared_ptr<UserSessionHolder> userSessionHolder_;
    std::shared_ptr<BackgroundLogout> backgroundLogout_;
    std::atomic<bool> reachable_{false};
};
