// The sign-up screen in the application against the stand-in: its rules, the
// nickname made of the names, the address check, the creation and what follows it
// on the log-in screen.
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Login/CreateAccountViewController.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/ServerScript.h"
#include "tests/ViewController/login/LoginScreenFixture.h"
#include "tests/server/TestClient.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;
using ombrel::server::RequestAction;
using ombrel::testing::LoginScreenFixture;
using ombrel::testing::TestClient;
using Root = OMRequestRoot;
using ::testing::Contains;

// Drives the sign-up form through its own widgets and compares what the screens show with the
// requests in the server's journal. The fixture launches the application, reports the network as
// reachable and presses the new-user button, so each test starts on the sign-up screen. A test
// that needs a refusal scripts it for one kind of request before setting that request off. Answers
// come in through the event loop, so the tests wait for a request count, a screen or a popup
// before they read the result.
constexpr const char* kNewLogin = "ada@example.org";
constexpr const char* kNewPassword = "analytical";

class SignUpScreenTest : public LoginScreenFixture {
  protected:
    void SetUp() override {
        LoginScreenFixture::SetUp();
        // The password and the hex form of its SHA-1 digest both count as secrets, because the
        // creation request carries that digest. They are registered before the launch, so the
        // whole run is covered.
        moreSecrets.insert(kNewPassword);
        moreSecrets.insert(platform::hex::encode(TestClient::sha1(kNewPassword)));
        launch();
        reachability->report(true);
        settle();
        // The bottom bar lies over the window.
        app().window()->findChild<NSButtonColor*>("_newuserButton")->click();
        settle();
        // screen() dereferences this pointer without testing it. A fatal failure here keeps the
        // test body from running, so the body can rely on the screen being there.
        ASSERT_TRUE(app().createAccountViewController());
        ASSERT_EQ(app().currentBaseViewController(), app().createAccountViewController());
    }

    CreateAccountViewController& screen() { return *app().createAccountViewController(); }
    // The name must be that of an existing child of this type: findChild gives null otherwise, and
    // the callers dereference the result at once.
    NSTextFieldColor* field(const char* name) {
        return screen().findChild<NSTextFieldColor*>(name);
    }
    // The bubble's text, or nothing while the field is valid.
    QString bubble(const char* name) {
        // A null error means no bubble. The empty QString returned then compares equal to "",
        // which is how the tests say that a field is valid.
        auto* shown = field(name)->error();
        return shown ? shown->getText() : QString();
    }
    void fill(const char* name, const QString& text) { field(name)->setText(text); }
    // Every value passes its field's rule, and the optional city and job stay untouched. The
    // nickname "ada" differs from "Ada Lovelace" on purpose, so that a test can see whether the
    // press replaced it.
    void fillForm() {
        fill("emailField", kNewLogin);
        fill("passwordField", kNewPassword);
        fill("passwordConfirmationField", kNewPassword);
        fill("firstNameField", "Ada");
        fill("lastNameField", "Lovelace");
        fill("nickNameField", "ada");
    }
    // Gives an empty string both without a popup and with a popup that has no title, so it can be
    // called at any moment.
    QString popupTitle() {
        auto* popup = screen().myPopupOver();
        return popup && popup->titlePopup() ? popup->titlePopup()->text() : QString();
    }
    // The kind is the request's field number in OMRequestRoot, the same number by which received()
    // counts.
    void script(int kind, const OMErrorResponse& error) {
        RequestAction action;
        action.kind = RequestAction::Kind::Error;
        action.error = error;
        server().script().set(kind, action);
    }
};

TEST_F(SignUpScreenTest, EachFieldKeepsItsRules) {
    const QString password = "At least 5 characters, without spaces";
    struct Case {
        const char* field;
        QString text;
        QString message;  // empty: valid
    };
    fill("passwordField", "secret5");
    // The rows run in order on one form. The last password row leaves "secret5" in the field, and
    // the confirmation rows are compared with it: "secret6" differs, "secret5" matches. Most
    // failing texts sit one character under the limit, such as "abcd" with 4 where 5 are needed.
    const Case cases[] = {
        {"emailField", "ada@", "This is not a valid e-mail address"},
        {"emailField", " Ada@Example.org ", ""},
        {"passwordField", "abcd", password},
        {"passwordField", "abc def", password},
        {"passwordField", "secret5", ""},
        {"passwordConfirmationField", "secret6", "The two passwords differ"},
        {"passwordConfirmationField", "secret5", ""},
        {"firstNameField", "A", "At least 2 characters"},
        {"firstNameField", "Ad", ""},
        {"lastNameField", "L", "At least 2 characters"},
        {"nickNameField", "ab", "At least 3 characters"},
        {"nickNameField", "abc", ""},
        {"cityField", "", ""},
        {"jobField", "", ""},
    };
    for (const Case& c : cases) {
        fill(c.field, c.text);
        // An empty message stands for a valid text, so the expected result is true exactly when no
        // bubble is expected.
        EXPECT_EQ(field(c.field)->validationCheck(), c.message.isEmpty())
            << c.field << " " << c.text.toStdString();
        EXPECT_EQ(bubble(c.field), c.message) << c.field << " " << c.text.toStdString();
    }
    // The later rows leave this field alone, so it still holds the second address. The outer
    // spaces are gone and the capitals stay.
    EXPECT_EQ(field("emailField")->getText(), "Ada@Example.org") << "trimmed";
    fill("nickNameField", "");
    // Emptiness is the business of this separate check, with its own message in place of the one
    // about length.
    EXPECT_FALSE(field("nickNameField")->requieredCheck());
    EXPECT_EQ(bubble("nickNameField"), "This field is required");
}

TEST_F(SignUpScreenTest, EditingANameMakesTheNicknameOfBoth) {
    // A nickname typed by hand comes first: it must survive while only one name is filled, then
    // give way once both are.
    fill("nickNameField", "countess");
    fill("firstNameField", "Ada");
    ASSERT_TRUE(field("firstNameField")->validationCheck());
    settle();
    EXPECT_EQ(field("nickNameField")->getText(), "countess") << "no last name yet";
    fill("lastNameField", "Lovelace");
    ASSERT_TRUE(field("lastNameField")->validationCheck());
    settle();
    EXPECT_EQ(field("nickNameField")->getText(), "Ada Lovelace");
    EXPECT_EQ(bubble("nickNameField"), "");
}

// Free, taken, refused as no address, and any other refusal of the server.
TEST_F(SignUpScreenTest, TheServerSaysWhetherTheAddressIsFree) {
    auto check = [&](const char* address) {
        // The count is relative because earlier calls in the same test have already sent requests
        // of this kind.
        const auto before = received(Root::kCheckMailAvailabilityRequestFieldNumber);
        fill("emailField", address);
        ASSERT_TRUE(field("emailField")->validationCheck());
        ASSERT_TRUE(processEventsUntil([&] {
            return received(Root::kCheckMailAvailabilityRequestFieldNumber) == before + 1;
        }));
        // The condition is never true, so this runs events for the full 200 ms. The journal shows
        // only that the request arrived; the screen still needs time to get the answer.
        processEventsUntil([] { return false; }, 200ms);
    };
    check(kAliceLogin);
    EXPECT_EQ(bubble("emailField"), "This address is already used");
    check(kNewLogin);
    EXPECT_EQ(bubble("emailField"), "") << "free";

    OMErrorResponse invalid;
    invalid.MutableExtension(OMResponseRoot::invalid_email_error_response)
        ->set_cause(OMInvalidEmailError::CAUSE_1);
    script(Root::kCheckMailAvailabilityRequestFieldNumber, invalid);
    check("ada@invalid.example");
    EXPECT_EQ(popupTitle(), "Email Error");
    EXPECT_EQ(screen().myPopupOver()->message()->text(),
              "The email that you have entered is not valid. Please enter a new email address.");
    // Closes this popup so that the title read after the next refusal belongs to a new one.
    screen().hidePopup();

    OMErrorResponse internal;
    // Asking for the mutable extension is enough to make it present in the message; it needs no
    // field set.
    internal.MutableExtension(OMResponseRoot::internal_server_error_response);
    script(Root::kCheckMailAvailabilityRequestFieldNumber, internal);
    check("ada@other.example");
    // Any other refusal marks the address as used, as a taken one does, and also opens the general
    // error popup.
    EXPECT_EQ(bubble("emailField"), "This address is already used");
    EXPECT_EQ(popupTitle(), "Error");
}

TEST_F(SignUpScreenTest, TheCreationCarriesTheDigestAndEndsOnTheLogInScreenWithTheActivation) {
    // The required checks stop at the first empty field, before any request.
    fill("emailField", kNewLogin);
    screen().findChild<NSButtonColor*>("signupButton")->click();
    EXPECT_EQ(bubble("passwordField"), "This field is required");
    EXPECT_FALSE(screen().isConfirmationShown());
    settle();

    fillForm();
    const auto checksBefore = received(Root::kCheckMailAvailabilityRequestFieldNumber);
    screen().findChild<NSButtonColor*>("signupButton")->click();
    // No events run between the press and this line, so the confirmation does not wait for the
    // server's answer about the address.
    ASSERT_TRUE(screen().isConfirmationShown());
    EXPECT_EQ(screen().verifyEmailPopupContent()->findChild<QLabel*>("emailLabel")->text(),
              kNewLogin);
    ASSERT_TRUE(processEventsUntil([&] {
        return received(Root::kCheckMailAvailabilityRequestFieldNumber) > checksBefore;
    })) << "the address is checked again at the press";

    screen().verifyEmailPopupContent()->findChild<NSButtonColor*>("actionPopupButton")->click();
    EXPECT_TRUE(processEventsUntil([&] {
        return app().currentBaseViewController() == app().loginViewController();
    })) << "the log-in screen shows while the creation runs";
    // The journal is read only after this popup appears, when the creation has been answered and
    // its request is sure to be recorded.
    ASSERT_TRUE(processEventsUntil([&] {
        return app().loginViewController()->shownPopupContent() ==
               LoginViewController::PopupContent::NotActivated;
    }));
    const auto created = server().journal().entriesOfKind(Root::kRegisterUserRequestFieldNumber);
    ASSERT_EQ(created.size(), 1u);
    const auto& request = created.front().request.GetExtension(Root::register_user_request);
    EXPECT_EQ(request.mail(), kNewLogin);
    // The request holds the digest's raw bytes, not the hex text registered as a secret in
    // SetUp().
    EXPECT_EQ(request.password(), TestClient::sha1(kNewPassword));
    EXPECT_EQ(request.nickname(), "Ada Lovelace") << "the press made it of the names again";
    EXPECT_EQ(request.city(), "");
    EXPECT_EQ(request.country(), "");

    auto& login = *app().loginViewController();
    // The log-in form takes over both texts, the password in plain form, so the new user need not
    // type them again.
    EXPECT_EQ(login.findChild<NSTextFieldColor*>("loginTextField")->getText(), kNewLogin);
    EXPECT_EQ(login.findChild<NSTextFieldColor*>("passwordTextField")->getText(), kNewPassword);
    login.popupContent(LoginViewController::PopupContent::NotActivated)
        ->findChild<NSButtonColor*>("resendPopupButton")
        ->click();
    ASSERT_TRUE(processEventsUntil(
        [&] { return received(Root::kResendCreationMailRequestFieldNumber) == 1; }));
}

TEST_F(SignUpScreenTest, AFailedCreationShowsTheErrorPopupOnTheLogInScreen) {
    OMErrorResponse internal;
    internal.MutableExtension(OMResponseRoot::internal_server_error_response);
    script(Root::kRegisterUserRequestFieldNumber, internal);
    fillForm();
    // Calls the steps behind the two buttons directly. The form must be filled first, or the
    // required checks would stop signUp() before the confirmation.
    screen().signUp();
    screen().confirmSignUp();
    auto& login = *app().loginViewController();
    // Waits for the title's text and not just for a popup, since another popup may show while the
    // creation runs; the popup and its title may both be null until then.
    ASSERT_TRUE(processEventsUntil([&] {
        return login.myPopupOver() && login.myPopupOver()->titlePopup() &&
               login.myPopupOver()->titlePopup()->text() == "Error";
    }));
    EXPECT_EQ(app().currentBaseViewController(), app().loginViewController());
    // Unlike after a successful creation, the password is not handed to the log-in form.
    EXPECT_EQ(login.findChild<NSTextFieldColor*>("passwordTextField")->getText(), "");
}

TEST_F(SignUpScreenTest, TheTermsAndThePrivacyPagesOpenOnTheWebSiteAndCancelGoesBack) {
    screen().findChild<NSButtonColor*>("termsButton")->click();
    screen().findChild<NSButtonColor*>("privacyPolicyButton")->click();
    // Looks for each address among those opened, whatever their order.
    EXPECT_THAT(urlOpener->opened, Contains("https://www.ombrel.com/copyright"));
    EXPECT_THAT(urlOpener->opened, Contains("https://www.ombrel.com/eula"));
    fill("cityField", "London");
    screen().findChild<NSButtonColor*>("cancelButton")->click();
    settle();
    EXPECT_EQ(app().currentBaseViewController(), app().loginViewController());
    // Shows the screen a second time in the same run, which is what lets the city's text prove
    // that the form was kept.
    app().displayCreateAccount();
    settle();
    EXPECT_EQ(field("cityField")->getText(), "London") << "the form keeps its texts";
}

// Not a check: with OMBREL_APP_SCREENSHOTS naming a folder, and on a real X server,
// the form, a field's bubble and the confirmation popup, for looking at.
TEST_F(SignUpScreenTest, Screenshots) {
    if (!screenshotFolder()) {
        GTEST_SKIP() << "OMBREL_APP_SCREENSHOTS names no folder";
    }
    auto shoot = [&](const char* name) { shootWindow("signup-" + QString::fromLatin1(name)); };
    app().window()->move(20, 20);
    shoot("plain");
    fill("emailField", kNewLogin);
    fill("passwordField", "abc");
    // Called only for the bubble it raises: "abc" is under the 5 characters needed.
    field("passwordField")->validationCheck();
    shoot("bubble");
    // Replaces the short password, which would otherwise keep signUp() from reaching the
    // confirmation.
    fillForm();
    screen().signUp();
    shoot("popup-confirm");
}

}  // namespace
