#pragma once

#include "ViewController/Settings/SettingsViewController.h"
#include "ViewController/Settings/SystemProxySettings.h"
#include "core/model/UserProfile.h"
#include "tests/ViewController/app/AppFixture.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <string>

class NSTextFieldColor;

namespace ombrel::testing {

// The application as app/ wires it against the stand-in, launched, with the
// settings window that start-up made. logInAsAlice() logs in through the log-in
// screen and the connection controller, as the user does.
class SettingsFixture : public AppFixture {
  protected:
    void SetUp() override;

    void logInAsAlice();
    SettingsViewController& window() { return *app().settingsViewController(); }
    std::shared_ptr<UserProfile> ownProfile();
    std::size_t received(int kind) { return server().journal().entriesOfKind(kind).size(); }
    // The requests of `kind` once `count` of them arrived; fails the test otherwise.
    std::vector<ombrel::server::JournalEntry> waitForRequests(int kind, std::size_t count);
    // Runs the loop for a while, for what must not happen.
    void idle(std::chrono::milliseconds time = std::chrono::milliseconds(200));
    // Types into a field as the user does, replacing its text.
    static void type(NSTextFieldColor& field, const QString& text);
    // The title of the popup the window shows, or empty.
    QString popupTitle();
    bool windowShown() { return app().isSideDisplayed(); }

    std::shared_ptr<SystemProxySettings> proxySettings = std::make_shared<SystemProxySettings>();
};

}  // namespace ombrel::testing
