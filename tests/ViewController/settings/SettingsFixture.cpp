/*
 * Drives the application through its log-in screen for the settings tests and watches what reaches
 * the server's journal. SetUp() has to run first, then logInAsAlice() where a test needs a
 * profile. Waiting is done by running the event loop until a condition holds or time is up.
 */
#include "tests/ViewController/settings/SettingsFixture.h"

#include "ViewController/Contacts/ContactsViewController.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "core/services/ProfileService.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ombrel::testing {

void SettingsFixture::SetUp() {
    AppFixture::SetUp();
    // The tests and the application share this one object.
    container().registerInstance(proxySettings);
}

void SettingsFixture::logInAsAlice() {
    reachability->report(true);
    settle();
    auto* form = app().loginViewController().get();
    form->findChild<NSTextFieldColor*>("loginTextField")->setText(kAliceLogin);
    form->findChild<NSTextFieldColor*>("passwordTextField")->setText(kAlicePassword);
    form->findChild<QPushButton*>("loginButton")->click();
    ASSERT_TRUE(processEventsUntil([&] {
        return app().contactsViewController() &&
               app().currentBaseViewController() == app().contactsViewController();
    }));
    // A failure here ends only this helper, so callers should check for it.
    ASSERT_TRUE(ownProfile());
}

std::shared_ptr<UserProfile> SettingsFixture::ownProfile() {
    return container().object<ProfileService>()->getOwnProfile();
}

std::vector<ombrel::server::JournalEntry> SettingsFixture::waitForRequests(int kind,
                                                                           std::size_t count) {
    std::vector<ombrel::server::JournalEntry> entries;
    const bool arrived = processEventsUntil([&] {
        // Refreshed on each pass, so after a timeout it still holds what did arrive, possibly
        // fewer than `count`.
        entries = server().journal().entriesOfKind(kind);
        return entries.size() >= count;
    });
    EXPECT_TRUE(arrived) << "request " << kind << ": " << entries.size() << " of " << count;
    return entries;
}

void SettingsFixture::idle(std::chrono::milliseconds time) {
    // The condition never holds, so the whole time is spent.
    processEventsUntil([] { return false; }, time);
}

void SettingsFixture::type(NSTextFieldColor& field, const QString& text) {
    auto* inner = qobject_cast<QLineEdit*>(field.textfield());
    inner->clear();
    QTest::keyClicks(inner, text);
}

QString SettingsFixture::popupTitle() {
    MyPopupOver* popup = window().myPopupOver();
    // isHidden() tells whether the title itself was hidden, even if its window is not on screen.
    return popup && !popup->titlePopup()->isHidden() ? popup->titlePopup()->text() : QString();
}

}  // namespace ombrel::testing
