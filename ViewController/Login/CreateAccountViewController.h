#pragma once

#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Controls/NSTextFieldValidationDelegate.h"
#include "ViewController/Login/LoginPagesSettings.h"
#include "core/services/AccountService.h"
#include "platform/di/Injections.h"
#include "platform/urlopener/UrlOpener.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace Ui {
class CreateAccountViewController;
class CreateAccountVerifyEmailPopup;
}  // namespace Ui

// The sign-up form: every field checked as the user types, the e-mail address asked
// of the server while the user goes on, the address confirmed in a popup, then the
// creation with the password's digest. Success brings the log-in screen with the new
// credentials and the activation popup; the navigation keeps the form until the
// screens unload at log-out.
class CreateAccountViewController : public BaseViewController,
                                    public NSTextFieldValidationDelegate {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<CreateAccountViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("accountService", &CreateAccountViewController::accountService_);
        in.property("urlOpener", &CreateAccountViewController::urlOpener_);
        in.property("loginPagesSettings", &CreateAccountViewController::pages_);
    }

    CreateAccountViewController();
    ~CreateAccountViewController() override;

    void awakeFromNib() override;

    void signUp();
    void confirmSignUp();
    void closePopup();
    void cancel();
    void termsButtonAction();
    void privacyPolicyButtonAction();
    // The confirmation popup's content, while the popup shows it.
    QWidget* verifyEmailPopupContent() const { return verifyEmailPopupContent_; }
    bool isConfirmationShown() const;

    // NSTextFieldValidationDelegate: the address check and the nickname.
    bool externValidationForTextField(NSTextFieldColor& field) override;

  private:
    std::weak_ptr<CreateAccountViewController> weakSelf();
    void style();
    void addRules();
    void registerRequestHandlers();
    // The validating fields of the form, top to bottom.
    std::vector<NSTextFieldColor*> fields() const;
    void open(const QString& path);

    std::unique_ptr<Ui::CreateAccountViewController> ui_;
    std::unique_ptr<Ui::CreateAccountVerifyEmailPopup> popupUi_;
    QPointer<QWidget> verifyEmailPopupContent_;
    bool loaded_ = false;

    std::shared_ptr<AccountService> accountService_;
    std::shared_ptr<platform::urlopener::UrlOpener> urlOpener_;
    std::shared_ptr<LoginPagesSettings> pages_;
};
