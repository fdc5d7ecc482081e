// The settings window in the application against the stand-in: which tab opens,
// Apply and Cancel, the profile's save with its avatar, and the e-mail rows.
#include "ViewController/App/MyWindow.h"
#include "ViewController/Avatar/RZEditableImageView.h"
#include "ViewController/Controls/MyTabsView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Settings/ProfileSettingsCellView.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Email.h"
#include "core/services/ProfileService.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/ViewController/settings/SettingsFixture.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using ombrel::testing::SettingsFixture;
using Root = OMRequestRoot;

// Each test starts launched and logged in as alice, but with the settings window still closed; the
// tests open it themselves, mostly through openProfile().
class SettingsWindowTest : public SettingsFixture {
  protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        launch();
        logInAsAlice();
    }

    ProfileSettingsViewController& profileTab() {
        return *window().profileSettingsViewController();
    }
    // The name must be one the tab knows, because the pointer is turned into a reference without a
    // check.
    NSTextFieldColor& field(const char* name) { return *profileTab().field(name); }
    // An ASSERT in a helper ends the helper and not the test. The last one makes sure that the tab
    // works on the very object ownProfile() returns, as later checks compare the two.
    void openProfile() {
        app().editAvatar();
        settle();
        ASSERT_EQ(window().selectedTabTitle(), "Profile");
        ASSERT_EQ(profileTab().profile(), ownProfile());
    }
    void apply() { window().applyButton()->click(); }
    // A picture file of the given size, as the user picks it.
    void pickPicture(int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before it is saved.
        picture.fill(QColor(40, 120, 200));
        const QString path = QString::fromStdString((folder() / "picked.png").string());
        ASSERT_TRUE(picture.save(path));
        auto* image = profileTab().avatarViewController()->avatarImageView();
        ASSERT_TRUE(image->rzenabled() && image->rzeditable()) << "the tab's avatar is editable";
        // The chooser replaces the file dialog, which would wait for a user. It captures the path
        // by value, since it can be called after this helper has returned.
        image->setFileChooser([path](QWidget*) { return path; });
        QTest::mouseClick(image, Qt::LeftButton);
    }
    // The addresses of the profile, as the stand-in would have validated them.
    void setAddresses(std::size_t count) {
        // This list is a copy; the profile changes only when it is handed back by setEmails().
        std::vector<std::shared_ptr<Email>> emails = ownProfile()->emails();
        // The number in the address is the current size, which keeps the addresses different: from
        // one address to four, the loop adds more1, more2 and more3.
        while (emails.size() < count) {
            auto email =
                Email::withAddress("more" + std::to_string(emails.size()) + "@example.org");
            email->setValidated(true);
            emails.push_back(email);
        }
        // Cuts a list that was longer than asked for, and changes nothing after the loop has
        // filled it up.
        emails.resize(count);
        ownProfile()->setEmails(emails);
        settle();
    }
    ProfileSettingsCellView* row(int index) { return profileTab().emailRow(index); }
    ProfileSettingsViewController& table() { return profileTab(); }
    // A row action has run its course once its answer took the waiting popup away,
    // which until then keeps the tab from taking clicks.
    bool actionDone() { return window().myPopupOver() == nullptr; }
    // A resize of the main window, which rebuilds the shown tab; done once the row
    // at `index` is a new one.
    void resizeWindowAndWaitForNewRow(int index) {
        // QPointer turns null when the row is deleted. Comparing plain addresses would not do,
        // because a new row may be given the memory of the old one.
        const QPointer<ProfileSettingsCellView> old = row(index);
        QWidget& main = *app().window();
        main.resize(main.width() + 10, main.height());
        // Both halves are needed: the old row must be gone, and the rebuilt table must have a row
        // at the index again.
        ASSERT_TRUE(processEventsUntil([&] { return !old && row(index); }));
    }
};

TEST_F(SettingsWindowTest,
       TheSettingsEntryOpensAudioEditAvatarOpensProfileAndAnUnchangedApplyCloses) {
    app().displaySettings(true);
    settle();
    EXPECT_TRUE(windowShown());
    EXPECT_EQ(window().selectedTabTitle(), "Audio");
    std::vector<QString> shown;
    for (NSButtonColor* button : window().tabview()->tabButtons()) {
        // All the tab buttons exist all the time, so the hidden ones are left out. Network is
        // missing from the expected list: it is not offered here after the log-in.
        if (!button->isHidden()) {
            shown.push_back(button->text());
        }
    }
    EXPECT_EQ(shown, (std::vector<QString>{"Profile", "Authentication", "Audio", "Version"}));

    // The window is still open at this point, so the call has to switch the tab of the open
    // window.
    app().editAvatar();
    settle();
    EXPECT_EQ(window().selectedTabTitle(), "Profile");

    apply();
    settle();
    EXPECT_FALSE(windowShown());
    // With nothing changed, Apply closes the window by itself and does not wait for an answer.
    EXPECT_EQ(received(Root::kUpdateProfileRequestFieldNumber), 0u);
    EXPECT_EQ(received(Root::kUpdateAvatarRequestFieldNumber), 0u);
}

TEST_F(SettingsWindowTest, TheNamesMakeTheNickNameAndApplySendsTheSevenFieldsThenCloses) {
    openProfile();
    // The nick name is built from both names, so the last name is emptied first. With "Mira" alone
    // it stays "alice"; once "Tolvan" is typed it becomes "Mira Tolvan".
    field("lastNameField").setText("");
    type(field("firstNameField"), "Mira");
    settle();
    EXPECT_EQ(field("nickNameField").getText(), "alice") << "no last name typed yet";
    type(field("lastNameField"), "Tolvan");
    settle();
    EXPECT_EQ(field("nickNameField").getText(), "Mira Tolvan");
    type(field("cityField"), "Lyon");
    type(field("jobField"), "Pilot");
    settle();
    EXPECT_TRUE(profileTab().profileHasChanged());

    apply();
    const auto sent = waitForRequests(Root::kUpdateProfileRequestFieldNumber, 1);
    ASSERT_EQ(sent.size(), 1u);
    // Refers into `sent`, which has to outlive the comparisons below.
    const OMProfile& profile = sent[0].request.GetExtension(Root::update_profile_request).profile();
    EXPECT_EQ(profile.firstname(), "Mira");
    EXPECT_EQ(profile.lastname(), "Tolvan");
    EXPECT_EQ(profile.nickname(), "Mira Tolvan");
    EXPECT_EQ(profile.city(), "Lyon");
    EXPECT_EQ(profile.job_title(), "Pilot");
    ASSERT_TRUE(processEventsUntil([&] { return !windowShown(); }));
    // After the save the typed values are the stored ones, so the tab has nothing left to send.
    EXPECT_FALSE(profileTab().profileHasChanged());
    EXPECT_EQ(ownProfile()->nickName(), "Mira Tolvan");
}

TEST_F(SettingsWindowTest, AShortNameBreaksItsRule) {
    openProfile();
    // Two characters against a minimum of three. The first name has a rule as well, which a single
    // letter breaks.
    type(field("nickNameField"), "ab");
    EXPECT_FALSE(field("nickNameField").validationCheck());
    ASSERT_TRUE(field("nickNameField").error());
    EXPECT_EQ(field("nickNameField").error()->getText(), "At least 3 characters");
    type(field("firstNameField"), "M");
    EXPECT_FALSE(field("firstNameField").validationCheck());
}

TEST_F(SettingsWindowTest, APictureFromAFileGoesOutAsA256SquareJpegAndTheNewPhotoIsShown) {
    openProfile();
    // The picture is not square and neither side is 256, so the size checked below cannot come
    // from sending it as it was picked.
    pickPicture(300, 200);
    EXPECT_TRUE(profileTab().isChanged());
    apply();
    const auto sent = waitForRequests(Root::kUpdateAvatarRequestFieldNumber, 1);
    ASSERT_EQ(sent.size(), 1u);
    const std::string& photo = sent[0].request.GetExtension(Root::update_avatar_request).photo();
    ASSERT_GE(photo.size(), 2u);
    EXPECT_EQ(photo.substr(0, 2), std::string("\xFF\xD8", 2)) << "a JPEG";
    const QImage sentImage = QImage::fromData(
        QByteArray::fromRawData(photo.data(), static_cast<qsizetype>(photo.size())), "JPEG");
    EXPECT_EQ(sentImage.size(), QSize(256, 256));
    // A new picture alone sends the avatar request; the profile request is kept for changed
    // fields.
    EXPECT_EQ(received(Root::kUpdateProfileRequestFieldNumber), 0u);

    ASSERT_TRUE(processEventsUntil([&] { return !windowShown(); }));
    EXPECT_FALSE(profileTab().isChanged());
    ASSERT_TRUE(ownProfile()->photoId()) << "the new photo id is the profile's";
    // The avatar follows the new photo: it asks the stand-in for it.
    const auto loads = waitForRequests(Root::kLoadAvatarRequestFieldNumber, 1);
    // The last load is the one compared, as earlier ones could have been for another photo.
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(guidFromWire(loads.back().request.GetExtension(Root::load_avatar_request).photo_id()),
              ownProfile()->photoId());
}

TEST_F(SettingsWindowTest, WithBothChangedTwoRequestsGoOutAndTheFirstSuccessCloses) {
    openProfile();
    pickPicture(64, 64);
    type(field("companyField"), "Tolvan & Co");
    settle();
    apply();
    // Both requests must reach the server although the first success already closes the window.
    // The order of these two waits says nothing about the order of sending.
    waitForRequests(Root::kUpdateAvatarRequestFieldNumber, 1);
    waitForRequests(Root::kUpdateProfileRequestFieldNumber, 1);
    ASSERT_TRUE(processEventsUntil([&] { return !windowShown(); }));
}

TEST_F(SettingsWindowTest, ARefusedUpdateShowsTheErrorPutsTheProfileBackAndTheNextApplySendsAgain) {
    openProfile();
    ombrel::server::RequestAction refusal;
    refusal.kind = ombrel::server::RequestAction::Kind::Error;
    // The extension has no content to fill in; MutableExtension() makes it present, and its
    // presence tells which error this is.
    refusal.error.MutableExtension(OMResponseRoot::internal_server_error_response);
    // The refusal is used up by one request, so the second Apply gets a normal answer without a
    // change to the script.
    refusal.times = 1;
    server().script().set(Root::kUpdateProfileRequestFieldNumber, refusal);
    type(field("cityField"), "Oslo");
    settle();
    apply();
    waitForRequests(Root::kUpdateProfileRequestFieldNumber, 1);
    ASSERT_TRUE(processEventsUntil([&] { return popupTitle() == "Error"; }));
    EXPECT_EQ(window().myPopupOver()->message()->text(), "An error occurred. Please try again.");
    EXPECT_TRUE(windowShown());
    EXPECT_TRUE(profileTab().profileHasChanged());
    // After the refusal the two sides differ on purpose: the profile object is back at its old
    // empty city, while the field keeps "Oslo". That difference is what lets the next Apply send
    // again.
    EXPECT_EQ(ownProfile()->city(), "") << "the profile shows what the server holds";
    EXPECT_EQ(field("cityField").getText(), "Oslo") << "the edit stays for another try";

    // The error popup has to go first, because an open popup keeps the tab from taking clicks.
    window().hidePopup();
    apply();
    // The refused request counts too, so the test waits for two and looks at the second, sent[1].
    const auto sent = waitForRequests(Root::kUpdateProfileRequestFieldNumber, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].request.GetExtension(Root::update_profile_request).profile().city(), "Oslo");
    ASSERT_TRUE(processEventsUntil([&] { return !windowShown(); }));
    EXPECT_EQ(ownProfile()->city(), "Oslo");
}

TEST_F(SettingsWindowTest,
       AnAddedAddressIsCheckedOnceSentAndStaysUnvalidatedUntilTheProfileSaysSo) {
    openProfile();
    ASSERT_EQ(table().rowCount(), 2) << "alice's address and the add row";
    NSTextFieldColor* creator = profileTab().creatorField();
    ASSERT_TRUE(creator);
    creator->setText("carol@example.org");
    // The check asks the server whether the address is free, and the add button becomes active
    // only after the answer. That is why the test waits for the button and not just for the
    // request.
    creator->validationCheck();
    ASSERT_TRUE(
        processEventsUntil([&] { return !profileTab().creatorButton()->isDesactivated(); }));
    // Leaves time for a second check to show up, so that the count of one means the address was
    // asked about once and not again.
    idle();
    EXPECT_EQ(received(Root::kCheckMailAvailabilityRequestFieldNumber), 1u);

    profileTab().creatorButton()->click();
    waitForRequests(Root::kAddEmailRequestFieldNumber, 1);
    // The profile grows when the add request is answered; settle() then lets the table follow
    // before row 1 is read.
    ASSERT_TRUE(processEventsUntil([&] { return ownProfile()->emails().size() == 2; }));
    settle();
    ASSERT_TRUE(row(1));
    EXPECT_EQ(row(1)->emailTitle()->text(), "carol@example.org");
    EXPECT_FALSE(row(1)->validated());
    EXPECT_EQ(row(1)->emailStatus()->text(), "Not validated yet");
    EXPECT_EQ(row(1)->primaryButton()->text(), "Resend validation");

    // The validation mail was followed: the profile reports the address validated.
    ownProfile()->emails()[1]->setValidated(true);
    // The flag was changed on the address itself, so the profile is told by hand that its e-mails
    // are to be read again.
    ownProfile()->notifyUpdateOnProperty("emails");
    settle();
    EXPECT_TRUE(row(1)->validated());
    EXPECT_EQ(row(1)->primaryButton()->text(), "Set as Default");
}

TEST_F(SettingsWindowTest, ATakenAddressKeepsTheAddButtonInactive) {
    openProfile();
    NSTextFieldColor* creator = profileTab().creatorField();
    // Alice's own login is an address the server already knows, which makes it taken.
    creator->setText(kAliceLogin);
    creator->validationCheck();
    waitForRequests(Root::kCheckMailAvailabilityRequestFieldNumber, 1);
    ASSERT_TRUE(processEventsUntil([&] { return creator->error() != nullptr; }));
    EXPECT_EQ(creator->error()->getText(), "This address is already used");
    EXPECT_TRUE(profileTab().creatorButton()->isDesactivated());
}

TEST_F(SettingsWindowTest, TheRowActionsMakeDefaultResendAndRemove) {
    openProfile();
    for (const char* address : {"carol@example.org", "dave@example.org"}) {
        // The addresses are added through the service and not the add row, in this order: carol
        // becomes row 1 and dave row 2, after alice in row 0. Both start unvalidated, and carol is
        // validated below.
        container().object<ProfileService>()->addEmail(address, {});
    }
    ASSERT_TRUE(processEventsUntil([&] { return ownProfile()->emails().size() == 3; }));
    settle();
    ownProfile()->emails()[1]->setValidated(true);
    ownProfile()->notifyUpdateOnProperty("emails");
    settle();

    // Resend: the button stays inactive after the success.
    row(2)->mouseEntered();
    row(2)->primaryButton()->click();
    waitForRequests(Root::kResendValidationEmailRequestFieldNumber, 1);
    ASSERT_TRUE(processEventsUntil([&] { return row(2)->primaryButton()->isDesactivated(); }));
    // A second click on the inactive button must have no effect. The pause after it gives a wrong
    // request time to be counted.
    row(2)->primaryButton()->click();
    idle();
    EXPECT_EQ(received(Root::kResendValidationEmailRequestFieldNumber), 1u);

    // Default: the profile makes carol the only default.
    row(1)->primaryButton()->click();
    waitForRequests(Root::kSetEmailAsDefaultRequestFieldNumber, 1);
    ASSERT_TRUE(
        processEventsUntil([&] { return ownProfile()->emails()[1]->isDefault() && actionDone(); }));
    settle();
    EXPECT_EQ(row(1)->emailStatus()->text(), "Default");
    // Alice's address was the default until now and must lose the mark, otherwise two rows would
    // claim it.
    EXPECT_EQ(row(0)->emailStatus()->text(), "");

    // Remove dave.
    row(2)->secondaryButton()->click();
    waitForRequests(Root::kRemoveEmailRequestFieldNumber, 1);
    ASSERT_TRUE(
        processEventsUntil([&] { return ownProfile()->emails().size() == 2 && actionDone(); }));
    settle();
    // Two addresses are left, and the add row makes three.
    EXPECT_EQ(table().rowCount(), 3);
    EXPECT_EQ(window().myPopupOver(), nullptr);
}

// The table is rebuilt while the resend is on its way and again after it: the row
// of the address stays inactive all the same.
TEST_F(SettingsWindowTest, AResentValidationStaysInactiveThroughResizesOfTheWindow) {
    openProfile();
    container().object<ProfileService>()->addEmail("dave@example.org", {});
    ASSERT_TRUE(processEventsUntil([&] { return ownProfile()->emails().size() == 2; }));
    settle();
    ombrel::server::RequestAction late;
    late.kind = ombrel::server::RequestAction::Kind::Delay;
    // The half second keeps the answer away long enough for the first resize to rebuild the table
    // while the request is still open.
    late.delay = std::chrono::milliseconds(500);
    server().script().set(Root::kResendValidationEmailRequestFieldNumber, late);

    row(1)->mouseEntered();
    row(1)->primaryButton()->click();
    waitForRequests(Root::kResendValidationEmailRequestFieldNumber, 1);
    // If the answer had already come, the first resize would no longer test a rebuild during the
    // request, so the test stops here.
    ASSERT_FALSE(actionDone()) << "the answer is still on its way";
    resizeWindowAndWaitForNewRow(1);
    ASSERT_TRUE(processEventsUntil([&] { return actionDone(); }));
    // This row was built while the request was open, so its inactive state cannot come from the
    // button that was clicked; it has to be kept outside the row.
    EXPECT_TRUE(row(1)->primaryButton()->isDesactivated());

    // The second rebuild comes after the answer, when no request is open that could explain the
    // inactive button.
    resizeWindowAndWaitForNewRow(1);
    EXPECT_EQ(row(1)->emailTitle()->text(), "dave@example.org");
    EXPECT_TRUE(row(1)->primaryButton()->isDesactivated());
    // Looking inactive is not enough: the click on the rebuilt button must not send either, so the
    // count stays at one.
    row(1)->primaryButton()->click();
    idle();
    EXPECT_EQ(received(Root::kResendValidationEmailRequestFieldNumber), 1u);
}

TEST_F(SettingsWindowTest, EachKindOfRowShowsItsToolsUnderThePointer) {
    openProfile();
    // Gives alice's default address and one validated address; the unvalidated one added below
    // becomes row 2, so there is one row of each kind.
    setAddresses(2);
    auto unvalidated = Email::withAddress("new@example.org");
    auto emails = ownProfile()->emails();
    emails.push_back(unvalidated);
    ownProfile()->setEmails(emails);
    settle();
    // What a row is expected to show: its status text, whether the tools appear under the pointer,
    // and the caption of the main button. The caption is not read for the default row, which has
    // no tools.
    struct Case {
        int row;
        QString status;
        bool tools;
        QString primary;
    };
    for (const Case& c : {Case{0, "Default", false, ""}, Case{1, "", true, "Set as Default"},
                          Case{2, "Not validated yet", true, "Resend validation"}}) {
        // The reference holds for one pass of the loop, as nothing in it changes the profile and
        // so the table is not rebuilt meanwhile.
        ProfileSettingsCellView& cell = *row(c.row);
        EXPECT_EQ(cell.emailStatus()->text(), c.status) << c.row;
        cell.mouseEntered();
        EXPECT_EQ(!cell.emailStatusToolsView()->isHidden(), c.tools) << c.row;
        if (c.tools) {
            EXPECT_EQ(cell.primaryButton()->text(), c.primary);
            EXPECT_EQ(cell.secondaryButton()->text(), "Remove");
            EXPECT_EQ(cell.secondaryButton()->titleColor(), ombrelRedColor());
        }
        // Leaving must hide the tools again; for the default row they were hidden throughout.
        cell.mouseExited();
        EXPECT_TRUE(cell.emailStatusToolsView()->isHidden());
    }
}

// Five addresses are the most: from the fifth on there is no add row.
TEST_F(SettingsWindowTest, TheAddRowStaysBelowFiveAddresses) {
    openProfile();
    // The expected rows are the addresses plus the add row while it is there: 4 + 1 gives 5, then
    // 5 + 0 stays at 5. With six, over the limit, each address still has its row.
    for (const auto& [addresses, rows, addRow] :
         {std::tuple{4u, 5, true}, std::tuple{5u, 5, false}, std::tuple{6u, 6, false}}) {
        setAddresses(addresses);
        EXPECT_EQ(table().rowCount(), rows) << addresses;
        EXPECT_EQ(profileTab().creatorField() != nullptr, addRow) << addresses;
        if (addRow) {
            // The add row is the last one, index 4 of 5 here, and is twice as high as an address
            // row.
            EXPECT_EQ(table().rowHeight(rows - 1), 40);
            EXPECT_EQ(table().rowHeight(0), 20);
        }
    }
}

}  // namespace
