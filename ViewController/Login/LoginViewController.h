#pragma once

#include "ViewController/App/BackgroundLogout.h"
#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Controls/NSTextFieldValidationDelegate.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Sound/SoundPlayer.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection-control/ConnectionDelegate.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/services/AccountService.h"
#include "core/services/ManifestService.h"
#include "core/services/PersistenceService.h"
#include "core/services/ProfileService.h"
#include "platform/di/Injections.h"
#include "platform/urlopener/UrlOpener.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DemoConferenceActivity;
class MyPopupOver;
class UserProfile;

namespace Ui {
class LoginViewController;
class LoginDemoPopup;
class LoginForgotPasswordPopup;
class LoginNotActivatedPopup;
class LoginUpdatePopup;
}  // namespace Ui

// The first screen of the window: the log-in with an e-mail address and a password,
// the automatic log-in from the stored session token, the forgotten-password
// request, the activation mail, the version check and the demonstration conference,
// which needs no account. It is the connection controller's delegate for the log-ins
// it starts and opens the home screen once the own profile is there. The application keeps the one
// instance for the process and calls the operations below.
class LoginViewController : public BaseViewController,
                            public ConnectionDelegate,
                            public DisconnectionDelegate,
                            public NSTextFieldValidationDelegate {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<LoginViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("connectionController", &LoginViewController::connectionController_);
        in.property("userSessionHolder", &LoginViewController::userSessionHolder_);
        in.property("backgroundLogout", &LoginViewController::backgroundLogout_);
        in.property("accountService", &LoginViewController::accountService_);
        in.property("profileService", &LoginViewController::profileService_);
        in.property("persistenceService", &LoginViewController::persistenceService_);
        in.property("manifestService", &LoginViewController::manifestService_);
        in.property("settingsService", &LoginViewController::settingsService_);
        in.property("soundPlayer", &LoginViewController::soundPlayer_);
        in.property("urlOpener", &LoginViewController::urlOpener_);
    }

    // The popups' contents, by the names the screen opens them under.
    enum class PopupContent { None, ForgotPassword, NotActivated, Update, Demo };
    // The version check of the first display: under way, passed, or refused for good.
    enum class VersionGate { Pending, Passed, Refused };

    LoginViewController();
    ~LoginViewController() override;

    void awakeFromNib() override;

    // The bottom bar goes into the window's bottom-right corner, and out again.
    void viewDidAppear() override;
    void viewDidDisappear();
    // Fills the fields after a sign-up and shows the account-not-activated state.
    void signUpWithLogin(const QString& login, const QString& password);
    // YES clears the no-network message, NO shows it ("no_network_key").
    void updateReachabilityWithValue(bool reachable);
    QString errorText() const;

    // The log-in button (and Enter in the password field).
    void loginButtonAction();
    // The log-in with an e-mail address and a password.
    void logIn(const std::string& login, const std::string& password);
    // The log-out with presence; the synchronous one, run off the main thread, after
    // which `done` runs on the main queue. The application's calls, which a test
    // watches through a subclass.
    virtual void logout();
    virtual void syncLogout(std::function<void()> done = {});
    // The automatic log-in from the stored session token.
    virtual void reconnect();

    // The social log-ins: the server answers with the parameters of the network's
    // page, which the navigation then shows.
    void facebookButtonAction();
    void googleButtonAction();

    void forgotPasswordButtonAction();
    void resetPassword();
    void resendAction();
    void closePopup();
    void autoConnectButtonAction();
    // The demonstration conference: its introduction, its start under the waiting
    // popup (the conference then becomes the main screen), and the introduction's
    // cancel.
    void showDemoIntroductionPopup();
    void startDemo();
    void cancelDemo();
    // The update popup: the download opens the manifest's address; both end the
    // application.
    void download();
    void cancel();
    VersionGate versionGate() const { return versionGate_; }
    // The content of the popup on screen, and the widget of each content.
    PopupContent shownPopupContent() const;
    QWidget* popupContent(PopupContent content) const;
    // Called when the update popup ends the application; the application quits by default.
    void setTerminate(std::function<void()> terminate) { terminate_ = std::move(terminate); }

    // ConnectionDelegate, for the log-ins this screen starts; the application also
    // forwards a background reconnection's success while the screen is shown.
    void connectionDidSucceedWithType(AuthenticationType type) override;
    void connectionWithTypeDidFailedWithCause(AuthenticationType type, std::int32_t cause) override;
    // The page of the social log-in this screen started, with the server's parameters.
    void connectionNeedAuthenticationWithParams(const std::string& params) override;
    // The last reachability the application reported; asked on the connection thread.
    bool isReachable() override { return reachable_.load(); }

    // DisconnectionDelegate.
    void disconnectionDidSucceed() override { hidePopup(); }
    void disconnectionDidFailedWithError(const platform::Error& /*error*/) override { hidePopup(); }

    // NSTextFieldValidationDelegate, for the password and forgotten-password fields.
    void enterPressedTextField(NSTextFieldColor& field) override;
    void externErrorForTextField(NSTextFieldColor& field, bool result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::weak_ptr<LoginViewController> weakSelf();
    void style();
    void registerRequestHandlers();
    void runVersionGate();
    void versionGateDidAnswer(bool passed);
    void automaticLogIn();
    void loadUserData();
    void registerOwnProfile(const std::shared_ptr<UserProfile>& profile);
    void storeAutomaticLogin();
    void displayErrorWithMessage(const QString& key);
    void hideError();
    void displayNotActivated();
    void displayUpdatePopup();
    void openPopup(PopupContent content, const QString& title = QString());
    void placeBottomBar();
    void removeBottomBar();
    void play(const std::shared_ptr<ombrel::ui::Sound>& sound);
    void socialLogIn(AuthenticationType network);

    std::unique_ptr<Ui::LoginViewController> ui_;
    std::unique_ptr<Ui::LoginForgotPasswordPopup> forgotUi_;
    std::unique_ptr<Ui::LoginNotActivatedPopup> notActivatedUi_;
    std::unique_ptr<Ui::LoginUpdatePopup> updateUi_;
    std::unique_ptr<Ui::LoginDemoPopup> demoUi_;
    QPointer<QWidget> forgotpasswordPopupContent_;
    QPointer<QWidget> accountNotActivedPopupContent_;
    QPointer<QWidget> updatePopupContent_;
    QPointer<QWidget> demoPopupContent_;
    PopupContent shownPopup_ = PopupContent::None;
    QPointer<QWidget> barWindow_;

    std::shared_ptr<ConnectionController> connectionController_;
    std::shared_ptr<UserSessionHolder> userSessionHolder_;
    std::shared_ptr<BackgroundLogout> backgroundLogout_;
    std::shared_ptr<AccountService> accountService_;
    std::shared_ptr<ProfileService> profileService_;
    std::shared_ptr<PersistenceService> persistenceService_;
    std::shared_ptr<ManifestService> manifestService_;
    std::shared_ptr<SettingsService> settingsService_;
    std::shared_ptr<ombrel::ui::SoundPlayer> soundPlayer_;
    std::shared_ptr<platform::urlopener::UrlOpener> urlOpener_;
    std::shared_ptr<ombrel::ui::Sound> loginSucceedSound_;
    std::shared_ptr<ombrel::ui::Sound> logoutSucceedSound_;
    std::shared_ptr<UserProfile> userProfile_;
    // Taken on the first start and kept.
    std::shared_ptr<DemoConferenceActivity> demoConference_;
    std::function<void()> terminate_;
    std::atomic<bool> reachable_{false};
    bool bAutoLogin_ = false;
    // The network of the social log-in under way, whose page the server's demand opens.
    std::optional<AuthenticationType> socialNetwork_;
    bool loaded_ = false;
    bool gateStarted_ = false;
    VersionGate versionGate_ = VersionGate::Pending;
    // The waiting popup of the version check, which its answer closes unless another
    // popup has taken its place meanwhile.
    QPointer<MyPopupOver> gatePopup_;
    // The bar goes into the window as soon as the screen is in one.
    bool barWanted_ = false;
};
