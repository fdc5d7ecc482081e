#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class LoginViewController;
}

// The log-in screen, until it is built: the operations the application calls on it,
// its no-network message, and its log-outs and reconnection through the connection
// controller as the real screen will make them.
class LoginViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    LoginViewController();
    ~LoginViewController() override;

    void viewDidDisappear() { record("viewDidDisappear"); }
    void signUpWithLogin(const QString& login, const QString& password);
    // YES clears the no-network message, NO shows it ("no_network_key").
    void updateReachabilityWithValue(bool reachable);
    QString errorText() const;

    // The log-out with presence; the synchronous one, run off the main thread, after
    // which `done` runs on the main queue.
    void logout();
    void syncLogout(std::function<void()> done = {});
    // The automatic log-in from the stored session token.
    void reconnect();
    // A background reconnection succeeded while the screen is shown.
    void connectionDidSucceedWithType(std::int32_t type);

  private:
    std::unique_ptr<Ui::LoginViewController> ui_;
};
