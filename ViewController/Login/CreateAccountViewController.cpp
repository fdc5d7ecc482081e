/*
 * Runs the sign-up form, from field checks to the request that creates the account. awakeFromNib
 * prepares the fields and the request handlers once. signUp checks the required fields and shows a
 * popup with the entered address; only confirmSignUp sends the request, after switching to the
 * log-in screen. Answers come back to the handlers set in registerRequestHandlers, which read the
 * form again, so its text must last until then.
 */
#include "ViewController/Login/CreateAccountViewController.h"

#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/connection/requests/ServerResponseError.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ValueResults.h"
#include "platform/log/Log.h"
#include "toolkit/KTCrypto.h"
#include "ui_CreateAccountVerifyEmailPopup.h"
#include "ui_CreateAccountViewController.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr const char* kTag = "SIGNUP";

QString localized(const char* key) {
    return ombrel::ui::localizedString(QString::fromLatin1(key));
}

// The account service takes std::string; toStdString gives UTF-8, so accented names survive.
std::string text(const NSTextFieldColor* field) {
    return field->getText().toStdString();
}
}  // namespace

// Builds widgets and connections only. Whatever needs weakSelf waits for awakeFromNib, because
// shared_from_this works only once a shared_ptr owns the screen.
CreateAccountViewController::CreateAccountViewController()
    : ui_(std::make_unique<Ui::CreateAccountViewController>()),
      popupUi_(std::make_unique<Ui::CreateAccountVerifyEmailPopup>()) {
    ui_->setupUi(contentView());
    resize(320, 600);
    // The popup's content belongs to the screen and is lent to the popup.
    verifyEmailPopupContent_ = new QWidget(this);
    popupUi_->setupUi(verifyEmailPopupContent_);
    // A child that is not hidden explicitly would appear together with the screen.
    verifyEmailPopupContent_->hide();

    // Passing this as the context ends the connections with the screen, so the captured pointer is
    // not used after its destruction.
    connect(ui_->signupButton, &QPushButton::clicked, this, [this] { signUp(); });
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(ui_->termsButton, &QPushButton::clicked, this, [this] { termsButtonAction(); });
    connect(ui_->privacyPolicyButton, &QPushButton::clicked, this,
            [this] { privacyPolicyButtonAction(); });
    connect(popupUi_->actionPopupButton, &QPushButton::clicked, this, [this] { confirmSignUp(); });
    connect(popupUi_->cancelPopupButton, &QPushButton::clicked, this, [this] { closePopup(); });
}

// Defined here, where the generated headers complete the Ui types; unique_ptr needs complete types
// to delete them.
CreateAccountViewController::~CreateAccountViewController() = default;

// Requests and fields get a weak pointer, so one still pending does not keep a closed screen
// alive. Call it only while a shared_ptr owns the screen.
std::weak_ptr<CreateAccountViewController> CreateAccountViewController::weakSelf() {
    return std::static_pointer_cast<CreateAccountViewController>(shared_from_this());
}

void CreateAccountViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    // A second run would add every validation rule and request handler again.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    style();
    addRules();
    registerRequestHandlers();
}

// All ten fields, the optional ones included. signUp requires only the first six.
std::vector<NSTextFieldColor*> CreateAccountViewController::fields() const {
    return {ui_->emailField,     ui_->passwordField, ui_->passwordConfirmationField,
            ui_->firstNameField, ui_->lastNameField, ui_->nickNameField,
            ui_->cityField,      ui_->countryField,  ui_->companyField,
            ui_->jobField};
}

void CreateAccountViewController::style() {
    // Visits the direct children of the content view; fields and labels nested deeper would keep
    // their own look. termsLabel is left out because it gets a smaller, regular font below.
    for (QObject* child : contentView()->children()) {
        if (auto* field = qobject_cast<NSTextFieldColor*>(child)) {
            field->setBorder(1.0, ombrelLightGreyColor());
            field->setCornerRadius(0);
        } else if (auto* label = qobject_cast<QLabel*>(child); label && label != ui_->termsLabel) {
            label->setFont(Theme::boldDefaultFontOfSize(15));
        }
    }
    ui_->signupButton->select();
    ui_->cancelButton->unselect();
    ui_->termsLabel->setFont(Theme::defaultFontOfSize(14));
    ui_->cancelButton->setGrey();
    ui_->termsButton->setGreen();
    ui_->privacyPolicyButton->setGreen();
    ui_->emailField->setPlaceholder(localized("signup_email_key"));
    ui_->passwordField->setPlaceholder(localized("signup_password_key"));
    ui_->passwordConfirmationField->setPlaceholder(localized("signup_password_confirmation_key"));
    ui_->firstNameField->setPlaceholder(localized("signup_firstname_key"));
    ui_->lastNameField->setPlaceholder(localized("signup_lastname_key"));
    ui_->nickNameField->setPlaceholder(localized("signup_nickname_key"));
    ui_->cityField->setPlaceholder(localized("signup_city_key"));
    ui_->countryField->setPlaceholder(localized("signup_country_key"));
    ui_->companyField->setPlaceholder(localized("signup_company_key"));
    ui_->jobField->setPlaceholder(localized("signup_job_key"));
}

void CreateAccountViewController::addRules() {
    using Field = NSTextFieldColor;
    // One message serves every password rule except the match between the two fields.
    const QString password = localized("signup_invalid_password_key");
    ui_->emailField->addValidationType(Field::kValidateEmail, localized("email_invalid_key"));
    ui_->passwordField->addValidationType(Field::kValidateMinimumLength, password, 5);
    ui_->passwordField->addValidationType(Field::kValidateNotAlphaSpaces, password);
    ui_->passwordField->setSecure();
    auto* confirmation = ui_->passwordConfirmationField;
    confirmation->addValidationType(Field::kValidateMinimumLength, password, 5);
    // Gets the password field itself, not its text, as there is nothing to compare with yet when
    // the rules are set.
    confirmation->addValidationType(Field::kValidateMatchesConfirmation,
                                    localized("signup_invalid_password_confirmation_key"),
                                    ui_->passwordField);
    confirmation->addValidationType(Field::kValidateNotAlphaSpaces, password);
    confirmation->setSecure();
    ui_->firstNameField->addValidationType(Field::kValidateMinimumLength,
                                           localized("signup_invalid_firstname_key"), 2);
    ui_->lastNameField->addValidationType(Field::kValidateMinimumLength,
                                          localized("signup_invalid_lastname_key"), 2);
    const QString nickname = localized("signup_invalid_nickname_key");
    ui_->nickNameField->addValidationType(Field::kValidateNotEmpty, nickname);
    ui_->nickNameField->addValidationType(Field::kValidateMinimumLength, nickname, 3);
    // These four report to externValidationForTextField. The password fields rely on their own
    // rules alone.
    for (Field* field :
         {ui_->emailField, ui_->firstNameField, ui_->lastNameField, ui_->nickNameField}) {
        field->setValidationDelegate(weakSelf());
    }
}

void CreateAccountViewController::registerRequestHandlers() {
    // The value answers whether the address is still free, so true marks the field valid.
    onRequestSuccess<CheckMailAvailabilityRequest, BooleanResult>(
        [this](const std::shared_ptr<BooleanResult>& free) {
            if (free->value) {
                ui_->emailField->setValid();
            } else {
                ui_->emailField->displayErrorWithText(localized("email_already_used_key"));
            }
        });
    onRequestFailure<CheckMailAvailabilityRequest>([this](const platform::Error& error) {
        auto serverError = ServerResponseError::serverError(error);
        // No server error inside means the request failed in some other way, which says nothing
        // about the address, so the field is left alone.
        if (!serverError) {
            handleError(error);
            return;
        }
        if (serverError->HasExtension(OMResponseRoot::invalid_email_error_response)) {
            displayForTitle(QStringLiteral("Email Error"),
                            QStringLiteral("The email that you have entered is not valid. Please "
                                           "enter a new email address."));
            return;
        }
        // Any other server error counts as an address already in use: the field shows that, and
        // the general handler gets the error as well.
        ui_->emailField->displayErrorWithText(localized("email_already_used_key"));
        handleError(error);
    });
    onRequestSuccess<CreateAccountRequest>([this] {
        if (auto navigation = delegate()) {
            // Logs in with the text the fields hold when the answer arrives, not with a copy from
            // the request.
            navigation->signUpWithLogin(ui_->emailField->getText(), ui_->passwordField->getText());
        }
    });
    onRequestFailure<CreateAccountRequest>([this](const platform::Error& error) {
        // A creation that failed in silence would leave the user waiting for a mail
        // that never comes: the log-in screen, where the user is now, says so.
        if (auto navigation = delegate()) {
            navigation->displayLoginWithError(error);
        }
    });
}

// Returns true in every case. The verdict on an address comes later, through the handlers of
// CheckMailAvailabilityRequest.
bool CreateAccountViewController::externValidationForTextField(NSTextFieldColor& field) {
    if (&field == ui_->emailField) {
        if (!field.getText().isEmpty()) {
            accountService_->checkMail(text(ui_->emailField), weakSelf());
        }
    } else if (&field == ui_->firstNameField || &field == ui_->lastNameField) {
        // The nickname follows the names once there is a last name: "A" and "B" give "A B",
        // replacing what was typed there. The two-argument arg fills both places in one pass, so a
        // "%2" inside the first name stays as it is.
        if (!ui_->lastNameField->getText().isEmpty()) {
            ui_->nickNameField->setText(QStringLiteral("%1 %2").arg(ui_->firstNameField->getText(),
                                                                    ui_->lastNameField->getText()));
            // The text was set by code and not typed, so its rules are run explicitly.
            ui_->nickNameField->validationCheck();
        }
    }
    return true;
}

void CreateAccountViewController::signUp() {
    for (NSTextFieldColor* field :
         {ui_->emailField, ui_->passwordField, ui_->passwordConfirmationField, ui_->firstNameField,
          ui_->lastNameField, ui_->nickNameField}) {
        // Stops at the first field that fails, so one problem is dealt with at a time and the
        // popup stays closed.
        if (!field->requieredCheck()) {
            return;
        }
    }
    // Sends the address for another check and refills the nickname. The results are not waited
    // for, so the answer about the address may arrive while the popup is open.
    for (NSTextFieldColor* field : fields()) {
        externValidationForTextField(*field);
    }
    popupUi_->emailLabel->setText(ui_->emailField->getText());
    popupUi_->emailLabel->setStyleSheet(
        QStringLiteral("color: %1;").arg(ombrelGreenColor().name()));
    // Sized before it is shown, taking the larger value per direction: a hint of 300 by 100 with a
    // minimum of 320 by 80 gives 320 by 100.
    verifyEmailPopupContent_->resize(
        verifyEmailPopupContent_->sizeHint().expandedTo(verifyEmailPopupContent_->minimumSize()));
    displayPopupWithView(verifyEmailPopupContent_, localized("signup_verify_email_title_key"));
    popupUi_->cancelPopupButton->unselect();
    popupUi_->actionPopupButton->select();
}

// A popup may be open with other content, so its view must actually contain this one. isAncestorOf
// is false for a widget and itself, hence the content has to sit inside the popup's view.
bool CreateAccountViewController::isConfirmationShown() const {
    return myPopupOver() && myPopupOver()->view() &&
           myPopupOver()->view()->isAncestorOf(verifyEmailPopupContent_);
}

void CreateAccountViewController::confirmSignUp() {
    // The log-in screen comes up before the request is sent, so success and failure both find the
    // user there.
    if (auto navigation = delegate()) {
        navigation->displayLogin();
    }
    hidePopup();
    platform::log::info(kTag, "createAccount");
    // The password goes out in the form KTCrypto gives it, not as typed. Country comes before city
    // here, the reverse of fields(); these are all strings, so the compiler would not notice a
    // swap.
    accountService_->createAccount(
        text(ui_->emailField), KTCrypto::encodedDataWithString(text(ui_->passwordField)),
        text(ui_->firstNameField), text(ui_->lastNameField), text(ui_->nickNameField),
        text(ui_->countryField), text(ui_->cityField), text(ui_->companyField), text(ui_->jobField),
        weakSelf());
}

// The form keeps its text, so the address can be corrected and signUp pressed again.
void CreateAccountViewController::closePopup() {
    hidePopup();
}

// Goes back without sending anything; the fields are not cleared here.
void CreateAccountViewController::cancel() {
    if (auto navigation = delegate()) {
        navigation->displayLogin();
    }
}

void CreateAccountViewController::termsButtonAction() {
    open("/copyright");
}

void CreateAccountViewController::privacyPolicyButtonAction() {
    open("/eula");
}

void CreateAccountViewController::open(const QString& path) {
    // Without an opener or the page addresses the click does nothing. The path brings its own
    // leading slash, since none is added between the two parts.
    if (urlOpener_ && pages_) {
        urlOpener_->open(pages_->serviceWebSite + path.toStdString());
    }
}
