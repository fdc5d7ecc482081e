#pragma once

#include "ViewController/Controls/NSTextFieldValidationDelegate.h"
#include "ViewController/Settings/BaseSettingsViewController.h"
#include "core/services/AccountService.h"

#include <memory>

class CustomCheckboxCell;
class NSButtonColor;
class NSTextFieldColor;
class QLabel;

namespace Ui {
class AuthentificationSettingsViewController;
}

// The "Authentication" tab: the password change, sent at once as the SHA-1 digests
// of the old and the new password, and the start-up options, stored at once. The
// change button is active only while the three fields hold a complete, valid
// change; the fields are emptied after a change went through.
class AuthentificationSettingsViewController : public BaseSettingsViewController,
                                               public NSTextFieldValidationDelegate {
    Q_OBJECT

  public:
    static void declareInjections(
        platform::di::Injections<AuthentificationSettingsViewController>& in) {
        in.inherit<BaseSettingsViewController>();
        in.property("accountService", &AuthentificationSettingsViewController::accountService_);
    }

    AuthentificationSettingsViewController();
    ~AuthentificationSettingsViewController() override;

    void awakeFromNib() override;

    void autoConnectButtonAction();
    void showAtStartUpAction();
    void changePassword();
    // The red notice of the window's Apply while a change waits.
    void requieredAttention();
    // The window's Cancel while a change waits.
    void clean();
    bool isChanged() const { return isChanged_; }

    // NSTextFieldValidationDelegate.
    void externErrorForTextField(NSTextFieldColor& field, bool result) override;
    void enterPressedTextField(NSTextFieldColor& field) override;

    NSTextFieldColor* oldPasswordField() const;
    NSTextFieldColor* nwPasswordField() const;
    NSTextFieldColor* confirmPasswordField() const;
    NSButtonColor* changeButton() const;
    QLabel* resultField() const;
    CustomCheckboxCell* autoConnectButton() const;
    CustomCheckboxCell* showAtStartUp() const;

  private:
    void showResult(const QString& key, const QColor& colour);

    std::unique_ptr<Ui::AuthentificationSettingsViewController> ui_;
    std::shared_ptr<AccountService> accountService_;
    bool isChanged_ = false;
    bool isInProcess_ = false;
};
