#pragma once

#include "ViewController/Login/LoginViewController.h"

#include <algorithm>
#include <string>
#include <vector>

namespace ombrel::testing {

// The log-in screen with a record of the application's calls on it, in order, under
// the names the placeholders record theirs. The fixture binds it in the log-in
// screen's place in every core it wires.
class RecordingLoginViewController : public LoginViewController {
  public:
    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    int callCount(const std::string& name) const {
        return static_cast<int>(std::count(calls_.begin(), calls_.end(), name));
    }

    void viewDidAppear() override {
        calls_.emplace_back("viewDidAppear");
        LoginViewController::viewDidAppear();
    }
    void hidePopup() override {
        calls_.emplace_back("hidePopup");
        LoginViewController::hidePopup();
    }
    void logout() override {
        calls_.emplace_back("logout");
        LoginViewController::logout();
    }
    void syncLogout(std::function<void()> done = {}) override {
        calls_.emplace_back("syncLogout");
        LoginViewController::syncLogout(std::move(done));
    }
    void reconnect() override {
        calls_.emplace_back("reconnect");
        LoginViewController::reconnect();
    }
    void connectionDidSucceedWithType(AuthenticationType type) override {
        calls_.emplace_back("connectionDidSucceedWithType");
        LoginViewController::connectionDidSucceedWithType(type);
    }

  private:
    std::vector<std::string> calls_;
};

}  // namespace ombrel::testing
