/*
 * Edits in the three password fields come back through the validation delegate, which checks the
 * fields together and sets isChanged_ and the change button from the result. The button or Enter
 * runs changePassword, which passes two digests to the account service and raises a waiting popup.
 * The outcome arrives in one of the two request handlers registered in the constructor, and both
 * take the popup down again. The start-up boxes bypass this path and write straight to the
 * settings service. awakeFromNib reads that service, so it has to run after injection.
 */
#include "ViewController/Settings/AuthentificationSettingsViewController.h"

#include "ViewController/Controls/CustomButtonCells.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/requests/AccountRequests.h"
#include "platform/log/Log.h"
#include "toolkit/KTCrypto.h"
#include "ui_AuthentificationSettingsViewController.h"

#include <QLabel>
#include <QPalette>

namespace {

constexpr std::string_view kTag = "AuthentificationSettings";
// Applied to the old and the new password alike; a text of 4 characters falls short, one of 5 is
// enough.
constexpr int kMinimumPasswordLength = 5;

QString localized(const char* key) {
    return ombrel::ui::localizedString(QString::fromLatin1(key));
}

// toStdString gives UTF-8, so the digest is taken over UTF-8 bytes and an accented letter counts
// as more than one byte. changePassword runs requieredCheck on the fields before it calls this.
std::string digestOf(const NSTextFieldColor& field) {
    return KTCrypto::encodedDataWithString(field.getText().toStdString());
}

}  // namespace

AuthentificationSettingsViewController::AuthentificationSettingsViewController()
    : ui_(std::make_unique<Ui::AuthentificationSettingsViewController>()) {
    ui_->setupUi(this);
    connect(ui_->changeButton, &QPushButton::clicked, this, [this] { changePassword(); });
    // clicked is emitted for a user's click but not for setChecked, so filling the boxes in
    // awakeFromNib writes nothing back to the settings.
    connect(ui_->autoConnectButton, &QCheckBox::clicked, this,
            [this] { autoConnectButtonAction(); });
    connect(ui_->showAtStartUp, &QCheckBox::clicked, this, [this] { showAtStartUpAction(); });
    onRequestSuccess<UpdatePasswordRequest>([this] {
        if (auto popups = popupsDelegate()) {
            popups->hidePopup();
        }
        ui_->changeButton->select();
        showResult("change_password_succes_message_key", ombrelGreenColor());
        // Cleared before the close is queued, so isChanged() already answers false when pushCancel
        // runs on the next turn.
        isChanged_ = false;
        // The passwords are not kept on screen once they are changed.
        for (NSTextFieldColor* field :
             {ui_->oldPasswordField, ui_->nwPasswordField, ui_->confirmPasswordField}) {
            field->setText(QStringLiteral(""));
        }
        // The emptied fields no longer hold a change, so the button ends inactive despite the
        // select() above.
        ui_->changeButton->desactive();
        closeWindowSoon();
    });
    // The fields and isChanged_ stay as they are, so the user can correct a password and send
    // again. select() undoes the desactive() at the end of changePassword.
    onRequestFailure<UpdatePasswordRequest>([this](const platform::Error&) {
        if (auto popups = popupsDelegate()) {
            popups->hidePopup();
        }
        ui_->changeButton->select();
        showResult("change_password_error_message_key", ombrelRedColor());
    });
}

AuthentificationSettingsViewController::~AuthentificationSettingsViewController() = default;

void AuthentificationSettingsViewController::awakeFromNib() {
    BaseSettingsViewController::awakeFromNib();
    const QString passwordMessage = localized("signup_invalid_password_key");
    // weakAs goes through shared_from_this, which needs a shared_ptr that already owns the tab. In
    // the constructor it would throw, which is why the delegates are set here. The fields get a
    // weak pointer, so they do not keep their own tab alive.
    const std::weak_ptr<AuthentificationSettingsViewController> self =
        weakAs<AuthentificationSettingsViewController>();
    const std::pair<NSTextFieldColor*, const char*> fields[] = {
        {ui_->oldPasswordField, "old_password_key"},
        {ui_->nwPasswordField, "new_password_key"},
        {ui_->confirmPasswordField, "confirm_password_key"}};
    for (const auto& [field, placeholder] : fields) {
        field->setSecure();
        field->setPlaceholder(localized(placeholder));
        field->setValidationDelegate(self);
        field->setAsExternalError(true);
    }
    for (NSTextFieldColor* field : {ui_->oldPasswordField, ui_->nwPasswordField}) {
        field->addValidationType(QString::fromLatin1(NSTextFieldColor::kValidateMinimumLength),
                                 passwordMessage, kMinimumPasswordLength);
        field->addValidationType(QString::fromLatin1(NSTextFieldColor::kValidateNotAlphaSpaces),
                                 passwordMessage);
    }
    // The confirmation has no length or space rule of its own; it gets the new-password field to
    // be compared with.
    ui_->confirmPasswordField->addValidationType(
        QString::fromLatin1(NSTextFieldColor::kValidateMatchesConfirmation),
        localized("signup_invalid_password_confirmation_key"), ui_->nwPasswordField);
    ui_->confirmPasswordField->setValidOnChange(true);

    ui_->resultField->hide();
    ui_->changeButton->desactive();
    isInProcess_ = false;
    isChanged_ = false;
    // The boxes show what is stored, which they change at once.
    ui_->autoConnectButton->setChecked(settingsService()->getAutoLoginOption());
    ui_->showAtStartUp->setChecked(settingsService()->getShowWindowAtStartup());
}

void AuthentificationSettingsViewController::autoConnectButtonAction() {
    const bool on = ui_->autoConnectButton->isChecked();
    platform::log::writef(platform::log::Level::Info, kTag, "autoLogin:%ld", on ? 1L : 0L);
    settingsService()->setAutoLoginOption(on);
}

void AuthentificationSettingsViewController::showAtStartUpAction() {
    settingsService()->setShowWindowAtStartup(ui_->showAtStartUp->isChecked());
}

// Both arguments are ignored, because the button depends on all three fields and not just on the
// one that reports.
void AuthentificationSettingsViewController::externErrorForTextField(NSTextFieldColor& /*field*/,
                                                                     bool /*result*/) {
    // A report that comes in while the loop below is checking fields, such as one caused by
    // validationCheck itself, returns here instead of starting a nested pass.
    if (isInProcess_) {
        return;
    }
    isInProcess_ = true;
    bool valid = true;
    for (NSTextFieldColor* field :
         {ui_->oldPasswordField, ui_->nwPasswordField, ui_->confirmPasswordField}) {
        if (!field->validationCheck()) {
            valid = false;
            // The first failing field settles the result, so the fields after it are not checked
            // in this pass.
            break;
        }
    }
    // Emptiness is tested apart from the validation rules. With "abcde" as old password, "fghij"
    // as new and an empty confirmation, complete is false and the button stays inactive whatever
    // validationCheck says.
    const bool complete = !ui_->oldPasswordField->getText().isEmpty() &&
                          !ui_->nwPasswordField->getText().isEmpty() &&
                          !ui_->confirmPasswordField->getText().isEmpty();
    isChanged_ = valid && complete;
    if (isChanged_) {
        ui_->changeButton->select();
    } else {
        ui_->changeButton->desactive();
    }
    // The loop leaves by break, not return, so this line is reached after a failed check too. If
    // the flag stayed set, later edits would be ignored.
    isInProcess_ = false;
}

void AuthentificationSettingsViewController::enterPressedTextField(NSTextFieldColor& /*field*/) {
    changePassword();
}

// Stops at the first field that fails requieredCheck, before anything is sent or shown. The
// confirmation is checked here but not sent.
void AuthentificationSettingsViewController::changePassword() {
    for (NSTextFieldColor* field :
         {ui_->oldPasswordField, ui_->nwPasswordField, ui_->confirmPasswordField}) {
        if (!field->requieredCheck()) {
            return;
        }
    }
    // The tab is handed over as a weak pointer, so the request holds no ownership of it.
    accountService_->updatePassword(digestOf(*ui_->oldPasswordField),
                                    digestOf(*ui_->nwPasswordField),
                                    weakAs<AuthentificationSettingsViewController>());
    if (auto popups = popupsDelegate()) {
        popups->displayWaitingPopupForTitle(QStringLiteral("Change password ..."), QString());
    }
    // Inactive while the request is out, so a second click does not send it again; the request
    // handlers decide its next state.
    ui_->changeButton->desactive();
}

void AuthentificationSettingsViewController::requieredAttention() {
    showResult("change_password_requiered_attention_message_key", ombrelRedColor());
}

// The two start-up options are left alone, since they were stored when clicked and have nothing to
// take back.
void AuthentificationSettingsViewController::clean() {
    isChanged_ = false;
    for (NSTextFieldColor* field :
         {ui_->oldPasswordField, ui_->nwPasswordField, ui_->confirmPasswordField}) {
        field->setText(QStringLiteral(""));
    }
    ui_->resultField->hide();
    ui_->changeButton->desactive();
}

// The palette is copied, changed and set back, so the label's other colours survive; QLabel draws
// its text with WindowText. The message then stays visible until clean() or awakeFromNib hides it.
void AuthentificationSettingsViewController::showResult(const QString& key, const QColor& colour) {
    QPalette palette = ui_->resultField->palette();
    palette.setColor(QPalette::WindowText, colour);
    ui_->resultField->setPalette(palette);
    ui_->resultField->setText(ombrel::ui::localizedString(key));
    ui_->resultField->show();
}

// This and the accessors below return pointers without ownership; the controls live and die with
// the tab.
NSTextFieldColor* AuthentificationSettingsViewController::oldPasswordField() const {
    return ui_->oldPasswordField;
}

NSTextFieldColor* AuthentificationSettingsViewController::nwPasswordField() const {
    return ui_->nwPasswordField;
}

NSTextFieldColor* AuthentificationSettingsViewController::confirmPasswordField() const {
    return ui_->confirmPasswordField;
}

NSButtonColor* AuthentificationSettingsViewController::changeButton() const {
    return ui_->changeButton;
}

QLabel* AuthentificationSettingsViewController::resultField() const {
    return ui_->resultField;
}

CustomCheckboxCell* AuthentificationSettingsViewController::autoConnectButton() const {
    return ui_->autoConnectButton;
}

CustomCheckboxCell* AuthentificationSettingsViewController::showAtStartUp() const {
    return ui_->showAtStartUp;
}
