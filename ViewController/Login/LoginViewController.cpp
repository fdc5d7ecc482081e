/*
 * Runs the log-in screen, from the version check at its first display to the hand-over to the
 * contacts. A passed check may start the automatic log-in; otherwise the form or a social network
 * starts one through the connection controller, which answers with a success or a failure cause.
 * Success leads to the user's profile, cached or requested, and registerOwnProfile() then leaves
 * the screen. A popup covers most waits, so the steps that end a wait must hide it. The object
 * must be owned by a shared_ptr before awakeFromNib() runs, since the services get weak pointers
 * to it.
 */
#include "ViewController/Login/LoginViewController.h"

#include "ViewController/App/BackgroundLogout.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Shell/OffMainThread.h"
#include "ViewController/Sound/SoundPlayer.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/UserProfile.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ProfileResults.h"
#include "core/services/AccountService.h"
#include "core/services/ManifestService.h"
#include "core/services/PersistenceService.h"
#include "core/services/ProfileService.h"
#include "platform/di/Container.h"
#include "platform/log/Log.h"
#include "platform/urlopener/UrlOpener.h"
#include "ui_LoginDemoPopup.h"
#include "ui_LoginForgotPasswordPopup.h"
#include "ui_LoginNotActivatedPopup.h"
#include "ui_LoginUpdatePopup.h"
#include "ui_LoginViewController.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <chrono>

namespace {
constexpr const char* kTag = "LOGIN";
// The narrowest main screen, as tall as the shortest main window.
constexpr int kWidth = 300;
constexpr int kHeight = 700;
// The bar's fixed size, used both when it is placed and when the window is resized.
constexpr int kBottomBarWidth = 320;
constexpr int kBottomBarHeight = 54;
// Shorter logins and passwords are typing slips: the press sends nothing.
constexpr int kMinimumLength = 2;
// storeAutomaticLogin() writes the login under this key and automaticLogIn() reads it back into
// the field.
constexpr std::string_view kLoginDefaultsKey = "login";

QString localized(const char* key) {
    return ombrel::ui::localizedString(QString::fromLatin1(key));
}

QString text(const NSTextFieldColor* field) {
    return field->getText();
}
}  // namespace

// Builds the widgets and connects the buttons only. weakSelf() cannot be used here, because
// shared_from_this() needs an owning shared_ptr, which does not exist until the constructor has
// returned; what needs it waits for awakeFromNib().
LoginViewController::LoginViewController()
    : ui_(std::make_unique<Ui::LoginViewController>()),
      forgotUi_(std::make_unique<Ui::LoginForgotPasswordPopup>()),
      notActivatedUi_(std::make_unique<Ui::LoginNotActivatedPopup>()),
      updateUi_(std::make_unique<Ui::LoginUpdatePopup>()),
      demoUi_(std::make_unique<Ui::LoginDemoPopup>()),
      terminate_([] { QApplication::quit(); }) {
    resize(kWidth, kHeight);
    ui_->setupUi(contentView());
    // The popups' contents belong to the screen and are lent to each popup it opens.
    forgotpasswordPopupContent_ = new QWidget(this);
    forgotUi_->setupUi(forgotpasswordPopupContent_);
    accountNotActivedPopupContent_ = new QWidget(this);
    notActivatedUi_->setupUi(accountNotActivedPopupContent_);
    updatePopupContent_ = new QWidget(this);
    updateUi_->setupUi(updatePopupContent_);
    demoPopupContent_ = new QWidget(this);
    demoUi_->setupUi(demoPopupContent_);
    demoUi_->demoText->setText(localized("demo_introduction_text_key"));
    for (QWidget* content :
         {forgotpasswordPopupContent_.data(), accountNotActivedPopupContent_.data(),
          updatePopupContent_.data(), demoPopupContent_.data()}) {
        // As children of the screen, the contents would otherwise appear on top of it when it is
        // shown.
        content->hide();
    }

    // The screen filters its own events as well, so that eventFilter() notices when it is put into
    // a window.
    installEventFilter(this);
    connect(ui_->loginButton, &QPushButton::clicked, this, [this] { loginButtonAction(); });
    connect(ui_->autoConnectButton, &QCheckBox::clicked, this,
            [this] { autoConnectButtonAction(); });
    connect(ui_->facebookButton, &QPushButton::clicked, this, [this] { facebookButtonAction(); });
    connect(ui_->googleButton, &QPushButton::clicked, this, [this] { googleButtonAction(); });
    connect(ui_->forgotpasswordButton, &QPushButton::clicked, this,
            [this] { forgotPasswordButtonAction(); });
    connect(ui_->_newuserButton, &QPushButton::clicked, this, [this] {
        if (auto navigation = delegate()) {
            navigation->displayCreateAccount();
        }
    });
    connect(ui_->changeNetworkSettings, &QPushButton::clicked, this, [this] {
        if (auto navigation = delegate()) {
            navigation->editNetworkSettings(true);
        }
    });
    connect(forgotUi_->actionPopupButton, &QPushButton::clicked, this, [this] { resetPassword(); });
    connect(forgotUi_->cancelPopupButton, &QPushButton::clicked, this, [this] { closePopup(); });
    connect(notActivatedUi_->resendPopupButton, &QPushButton::clicked, this,
            [this] { resendAction(); });
    connect(notActivatedUi_->okPopupButton, &QPushButton::clicked, this, [this] { closePopup(); });
    connect(updateUi_->downloadButton, &QPushButton::clicked, this, [this] { download(); });
    connect(updateUi_->cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    connect(ui_->demoButton, &QPushButton::clicked, this, [this] { showDemoIntroductionPopup(); });
    connect(demoUi_->actionDemoPopupButton, &QPushButton::clicked, this, [this] { startDemo(); });
    connect(demoUi_->cancelDemoPopupButton, &QPushButton::clicked, this, [this] { cancelDemo(); });
}

// The bar may still be a child of the window, which would go on showing it after the screen is
// gone.
LoginViewController::~LoginViewController() {
    removeBottomBar();
}

// Services and callbacks hold the screen by this pointer, so a pending answer does not keep it
// alive. It throws std::bad_weak_ptr when no shared_ptr owns the screen.
std::weak_ptr<LoginViewController> LoginViewController::weakSelf() {
    return std::static_pointer_cast<LoginViewController>(shared_from_this());
}

void LoginViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    // A second call must not register the request handlers or load the sounds again.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    style();
    registerRequestHandlers();
    if (soundPlayer_) {
        loginSucceedSound_ = soundPlayer_->soundNamed(QStringLiteral("ombrel_Login"));
        logoutSucceedSound_ = soundPlayer_->soundNamed(QStringLiteral("ombrel_Logout_Quit"));
    }
    ui_->autoConnectButton->setChecked(settingsService_->getAutoLoginOption());
}

// The manifest's download may take its whole time-out (a minute): it runs on a
// thread of its own under the waiting popup, so the window keeps drawing and
// answering meanwhile, and the outcome is acted on back on the main thread, as if
// the check had held it; a screen that goes first never waits for the download.
void LoginViewController::runVersionGate() {
    versionGate_ = VersionGate::Pending;
    displayWaitingPopupForTitle(QString());
    // Remembers this very popup, so that the answer closes it only while it is still the one on
    // display.
    gatePopup_ = myPopupOver();
    // The worker gets the manifest service rather than the screen, and the answer comes through a
    // weak pointer: it is dropped when the screen has gone meanwhile.
    ombrel::ui::runOffMainThread(
        "versiongate", [manifest = manifestService_] { return manifest->checkManifestVersion(); },
        [weak = weakSelf()](bool passed) {
            if (auto self = weak.lock()) {
                self->versionGateDidAnswer(passed);
            }
        });
}

// Continues on the main thread once the check has its answer. The waiting popup goes first,
// because a refusal opens the update popup in its place; a popup that something else opened
// meanwhile is left alone.
void LoginViewController::versionGateDidAnswer(bool passed) {
    if (gatePopup_ && gatePopup_ == myPopupOver()) {
        // The screen's own closing, not one the application asked for.
        BaseViewController::hidePopup();
    }
    gatePopup_ = nullptr;
    if (!passed) {
        versionGate_ = VersionGate::Refused;
        platform::log::info(kTag, "The version manifest refuses this build");
        displayUpdatePopup();
        return;
    }
    // This must be set before automaticLogIn() is called, which returns at once in any other
    // state.
    versionGate_ = VersionGate::Passed;
    // The option is read only now, and bAutoLogin_ keeps it for storeAutomaticLogin(), which runs
    // after a successful log-in.
    bAutoLogin_ = settingsService_->getAutoLoginOption();
    if (bAutoLogin_) {
        automaticLogIn();
    }
}

void LoginViewController::style() {
    ui_->loginTextField->setPlaceholder(localized("login_key"));
    ui_->loginTextField->setFocusRingType(NSTextFieldColor::FocusRing::None);
    ui_->passwordTextField->setSecure();
    ui_->passwordTextField->setPlaceholder(localized("password_key"));
    // The screen is the delegate of this field and of the e-mail field in the popup, so the
    // delegate methods compare the field's address to tell them apart.
    ui_->passwordTextField->setValidationDelegate(weakSelf());
    ui_->textfieldsContainer->setStyleSheet(
        QStringLiteral("#textfieldsContainer { border: 1px solid #d3d3d3; border-radius: 3px; }"));
    ui_->forgotpasswordButton->clearBackground();
    ui_->facebookButton->clearBackground();
    ui_->googleButton->clearBackground();
    ui_->loginButton->select();
    ui_->_newuserButton->unselect();
    ui_->_newuserButton->setGrey();
    ui_->demoButton->select();
    ui_->demoButton->setOrange();
    ui_->changeNetworkSettings->unselect();
    ui_->errorLabel->setStyleSheet(QStringLiteral("color: #d0021b;"));
    ui_->debug->hide();

    auto* email = forgotUi_->forgotpasswordEmailTextField;
    email->setValidationDelegate(weakSelf());
    email->addValidationType(QString::fromLatin1(NSTextFieldColor::kValidateEmail),
                             localized("email_invalid_key"));
    email->setAsExternalError(true);
    email->setValidOnChange(true);
    email->setNotDisplayInternalErrors(true);
    // The reset button starts disabled; externErrorForTextField() enables it once the field holds
    // an address that passes the check.
    forgotUi_->actionPopupButton->desactive();
    forgotUi_->actionPopupButton->setEnabled(false);
}

void LoginViewController::registerRequestHandlers() {
    // Wraps a failure handler so that the network error title is displayed before the handler's
    // own steps. `then` is copied into the closure because the registered handler outlives this
    // function. The handlers wrapped below all hide the popup themselves.
    const auto networkErrorFirst = [this](auto then) {
        return [this, then](const platform::Error& error) {
            displayWaitingPopupForTitle(localized("network_error_key"));
            then(error);
        };
    };
    onRequestSuccess<ResetPasswordRequest>([this] {
        hidePopup();
        // Read before the field is cleared below, since the message names the address.
        // resetPassword() leaves the text in the field for this purpose.
        const QString address = text(forgotUi_->forgotpasswordEmailTextField);
        displayForTitle(localized("reset_password_success_title_key"),
                        localized("reset_password_success_message_key").arg(address));
        forgotUi_->forgotpasswordEmailTextField->setText(QStringLiteral(""));
    });
    onRequestFailure<ResetPasswordRequest>(networkErrorFirst([this](const platform::Error& error) {
        platform::log::info(kTag, "Error " + error.description);
        forgotUi_->forgotpasswordEmailTextField->setText(QStringLiteral(""));
        hidePopup();
    }));
    // Nothing is left to do on success: resendAction() has closed the popup before it sends the
    // request.
    onRequestSuccess<ResendActivationMailRequest>([] {});
    onRequestFailure<ResendActivationMailRequest>(
        networkErrorFirst([this](const platform::Error&) { hidePopup(); }));
    onRequestSuccess<LoadOwnProfileRequest, OwnProfileLoadedResult>(
        [this](const std::shared_ptr<OwnProfileLoadedResult>& loaded) {
            // An answer without a profile leaves the user on this screen; the hidePopup() below
            // then ends the wait, which registerOwnProfile() would otherwise have done.
            if (loaded->profile) {
                registerOwnProfile(loaded->profile);
            }
            hidePopup();
        });
    onRequestFailure<LoadOwnProfileRequest>(
        networkErrorFirst([this](const platform::Error&) { hidePopup(); }));
    onRequestSuccess<CreateDemoConferenceRequest, ConferenceResult>(
        [this](const std::shared_ptr<ConferenceResult>& created) {
            // The bar is a child of the window, not of this screen, so it would stay on top of the
            // conference view.
            removeBottomBar();
            if (auto navigation = delegate()) {
                navigation->openConferenceView(created->conference);
            }
            hidePopup();
        });
    // A demonstration that would not start is said so: the user pressed for it and
    // would otherwise be left with nothing.
    onRequestFailure<CreateDemoConferenceRequest>(
        networkErrorFirst([this](const platform::Error& error) {
            platform::log::info(kTag, "The demonstration did not start: " + error.domain + " " +
                                          std::to_string(error.code));
            hidePopup();
            handleError(error);
        }));
}

void LoginViewController::viewDidAppear() {
    BaseViewController::viewDidAppear();
    // Once per process, at the first display: the application hides every popup
    // of the screen before it shows it.
    if (!gateStarted_) {
        gateStarted_ = true;
        runVersionGate();
    }
    // The application may show the screen in its window only after this call.
    barWanted_ = true;
    // While the screen is still its own window this call does nothing. barWanted_, set just
    // before, lets eventFilter() try again at the next parent change or show event.
    placeBottomBar();
}

void LoginViewController::viewDidDisappear() {
    removeBottomBar();
}

// Moves the bar out of the screen into the lower right corner of the window around it. In a window
// of 1000 by 700 it lands at x = 1000 - 320 = 680 and y = 700 - 54 = 646. At its initial width of
// 300 the screen itself would clip a bar of 320.
void LoginViewController::placeBottomBar() {
    QWidget* windowWidget = window();
    if (windowWidget == nullptr || windowWidget == this) {
        return;
    }
    // The window is watched for size changes. When the screen has moved to another window, the
    // filter moves along, so that the old window no longer steers the bar.
    if (barWindow_ != windowWidget) {
        if (barWindow_) {
            barWindow_->removeEventFilter(this);
        }
        barWindow_ = windowWidget;
        windowWidget->installEventFilter(this);
    }
    QWidget* bar = ui_->bottomContainer;
    bar->setParent(windowWidget);
    bar->setGeometry(windowWidget->width() - kBottomBarWidth,
                     windowWidget->height() - kBottomBarHeight, kBottomBarWidth, kBottomBarHeight);
    bar->raise();
    // setParent() hides a widget, so the bar has to be shown again after each move.
    bar->show();
}

// Takes the bar back into the screen, hidden. It may be called repeatedly: without a watched
// window, and with the bar already at home, it only clears the flag.
void LoginViewController::removeBottomBar() {
    // Cleared first, so that a later show or parent change of the screen does not bring the bar
    // back.
    barWanted_ = false;
    if (barWindow_) {
        barWindow_->removeEventFilter(this);
        barWindow_ = nullptr;
    }
    QWidget* bar = ui_->bottomContainer;
    if (bar->parentWidget() != contentView()) {
        bar->hide();
        bar->setParent(contentView());
    }
}

// Serves two watched objects: the screen itself, until it has a window to put the bar in, and then
// that window, whose size changes move the bar. Events are only observed here; the base class
// decides whether one is consumed.
bool LoginViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && barWanted_ && !barWindow_ &&
        (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
        placeBottomBar();
    }
    if (watched == barWindow_ && event->type() == QEvent::Resize) {
        ui_->bottomContainer->move(barWindow_->width() - kBottomBarWidth,
                                   barWindow_->height() - kBottomBarHeight);
    }
    return BaseViewController::eventFilter(watched, event);
}

// Fills the form with the new account before the popup opens, because resendAction() takes the
// login from the form's field. The user can also log in from there once the account is activated.
void LoginViewController::signUpWithLogin(const QString& login, const QString& password) {
    ui_->loginTextField->setText(login);
    ui_->passwordTextField->setText(password);
    displayNotActivated();
}

void LoginViewController::updateReachabilityWithValue(bool reachable) {
    reachable_ = reachable;
    if (reachable) {
        ui_->changeNetworkSettings->hide();
        // This clears the error line whatever text it holds, not only the one about the network.
        hideError();
        ui_->loginButton->select();
    } else {
        displayErrorWithMessage(QStringLiteral("no_network_key"));
        ui_->loginButton->desactive();
    }
}

QString LoginViewController::errorText() const {
    return ui_->errorLabel->text();
}

// Takes a localization key, not a finished text; errorText() returns the translated string.
void LoginViewController::displayErrorWithMessage(const QString& key) {
    ui_->errorLabel->setText(ombrel::ui::localizedString(key));
}

void LoginViewController::hideError() {
    ui_->errorLabel->clear();
}

void LoginViewController::loginButtonAction() {
    logIn(text(ui_->loginTextField).toStdString(), text(ui_->passwordTextField).toStdString());
}

void LoginViewController::logIn(const std::string& login, const std::string& password) {
    // The lengths are counted in UTF-16 units, not in the bytes of the std::string: "é" takes two
    // bytes in UTF-8 but counts as one here and is too short.
    if (QString::fromStdString(login).size() < kMinimumLength ||
        QString::fromStdString(password).size() < kMinimumLength) {
        return;
    }
    // A refusal means a log-in is under way or done: a second press while the first
    // runs is ignored, and one after it goes on with the session there is. Neither is
    // a wrong password, so no error text shows.
    const ConnectionState before = connectionController_->currentState();
    // `before` is read ahead of this call, so that the log line and the test below use the state
    // in which the refusal came.
    if (connectionController_->loginWithUsername(login, password, weakSelf())) {
        displayWaitingPopupForTitle(QString::fromStdString(login));
        return;
    }
    platform::log::info(kTag, "Log-in refused in state " + stringForState(before));
    // With a session already there, the press goes on as a success would and loads the user's
    // data. In any other state the refusal is only logged.
    if (before == ConnectionState::Connected) {
        connectionDidSucceedWithType(kAuthenticationSessionToken);
    }
}

void LoginViewController::facebookButtonAction() {
    displayWaitingPopupForTitle(QStringLiteral("Facebook connect"));
    socialLogIn(kAuthenticationFacebook);
}

void LoginViewController::googleButtonAction() {
    displayWaitingPopupForTitle(QStringLiteral("Google+ connect"));
    socialLogIn(kAuthenticationGoogle);
}

// Both callers open the waiting popup first, so a refused start has to close it here.
// socialNetwork_ is set only for a log-in that did start; it selects the page when the server asks
// for authentication, and both outcomes of the connection clear it.
void LoginViewController::socialLogIn(AuthenticationType network) {
    const bool started = network == kAuthenticationFacebook
                             ? connectionController_->loginByFacebookWithDelegate(weakSelf())
                             : connectionController_->loginByGoogleWithDelegate(weakSelf());
    if (started) {
        socialNetwork_ = network;
    } else {
        hidePopup();
    }
}

// The page is the one of the log-in this screen started, whatever the parameters
// say. They may carry the server's state and a redirect address: the log shows
// their names only.
void LoginViewController::connectionNeedAuthenticationWithParams(const std::string& params) {
    QStringList names;
    for (const QString& pair : QString::fromStdString(params).split(QLatin1Char('&'))) {
        // Keeps what stands before the first "=": "state=ab&scope=x" is logged as "state,scope".
        names.append(pair.section(QLatin1Char('='), 0, 0));
    }
    platform::log::info(kTag, "connectionNeedAuthenticationWithParams:" +
                                  names.join(QLatin1Char(',')).toStdString());
    auto navigation = delegate();
    // Without a social log-in under way there is no telling which page is meant, so none opens.
    if (!navigation || !socialNetwork_) {
        return;
    }
    const QString parameters = QString::fromStdString(params);
    // socialLogIn() is started with Google or Facebook only, so the other branch means Facebook.
    if (*socialNetwork_ == kAuthenticationGoogle) {
        navigation->displayGoogle(parameters);
    } else {
        navigation->displayFaceBook(parameters);
    }
}

void LoginViewController::logout() {
    play(logoutSucceedSound_);
    platform::log::info(kTag, "logoutWithDelegate");
    connectionController_->logoutWithDelegate(weakSelf());
    // Only the password is cleared; the login stays in the form for the next log-in.
    ui_->passwordTextField->setText(QStringLiteral(""));
}

// Hands the blocking log-out to backgroundLogout_ together with `done`. The job holds the
// connection controller and not the screen, so it does not depend on the screen still being there.
void LoginViewController::syncLogout(std::function<void()> done) {
    play(logoutSucceedSound_);
    backgroundLogout_->run([controller = connectionController_] { controller->syncLogout(); },
                           std::move(done));
}

// Takes the same path as the start of the application, so it does nothing before the version check
// has passed.
void LoginViewController::reconnect() {
    automaticLogIn();
}

void LoginViewController::automaticLogIn() {
    // Before the version check has passed no log-in runs: the check's answer starts
    // the automatic one itself, and a refusal is final.
    if (versionGate_ != VersionGate::Passed) {
        return;
    }
    // The stored value may be missing or of another type; the field then keeps its text, and
    // get<std::string>() is not reached.
    if (auto login = SettingsService::stringForKey(kLoginDefaultsKey);
        login && login->is_string()) {
        ui_->loginTextField->setText(QString::fromStdString(login->get<std::string>()));
    }
    // An existing session needs no reconnecting: the user's data is loaded straight away.
    if (userSessionHolder_->isConnected()) {
        platform::log::info(kTag, "Already connected");
        loadUserData();
        return;
    }
    platform::log::info(kTag, "### reconnectFromSessionWithDelegate !!!");
    // When the controller does not start a reconnection, no waiting popup opens and the form stays
    // free for a log-in by hand.
    if (connectionController_->reconnectFromSessionWithDelegate(weakSelf())) {
        hidePopup();
        displayWaitingPopupForTitle(QString());
    }
}

// The kind of log-in does not matter here: password, social network and resumed session go on
// alike. The waiting popup is left open for loadUserData(), whose later steps close it.
void LoginViewController::connectionDidSucceedWithType(AuthenticationType /*type*/) {
    socialNetwork_.reset();
    platform::log::info(kTag, "Login succeed !");
    loadUserData();
    hideError();
}

// Ends a failed log-in. Causes that return have shown their own message or need none, while those
// that break fall through to the general error text at the end. A number that matches no listed
// cause takes the default branch and gets that text too.
void LoginViewController::connectionWithTypeDidFailedWithCause(AuthenticationType /*type*/,
                                                               std::int32_t cause) {
    socialNetwork_.reset();
    // The waiting popup has to go first, since some of the causes below open a popup of their own.
    hidePopup();
    platform::log::writef(platform::log::Level::Info, kTag, "failedCause:%d", cause);
    switch (static_cast<LoginFailureCause>(cause)) {
        case LoginFailureCause::BadLoginOrPassword:
            displayErrorWithMessage(QStringLiteral("bad_login_or_password_key"));
            return;
        case LoginFailureCause::AccountNotActivated:
            displayNotActivated();
            return;
        // The user gave up the social log-in, so there is no error to report.
        case LoginFailureCause::ExternalLoginAbandoned:
            return;
        case LoginFailureCause::AlreadyLoggedIn:
            // The log-out runs in the background without a completion callback, and the general
            // error text still shows for this attempt.
            syncLogout();
            break;
        case LoginFailureCause::ApplicationTooOld:
            platform::log::info(kTag, "version:" + manifestService_->buildVersion());
            platform::log::info(
                kTag, "minimalversion:" + manifestService_->minimalVersion().value_or(""));
            platform::log::info(kTag,
                                "newversion:" + manifestService_->currentVersion().value_or(""));
            // The update popup opens only when the manifest's own comparison also finds this build
            // below the minimum. Otherwise the versions are just logged, and no error text shows.
            if (!manifestService_->compareCurrentVersionWithMinimal()) {
                displayUpdatePopup();
            }
            return;
        case LoginFailureCause::SessionTokenRefused:
            platform::log::info(kTag, "AuthenticationFailedCauseTokenError");
            break;
        default:
            break;
    }
    displayErrorWithMessage(QStringLiteral("default_login_error_key"));
}

// Gets the user's profile after a log-in or for a session already open. Cached objects are used at
// once; without them the screen goes on waiting until the handlers of LoadOwnProfileRequest are
// called. A session lost in the meantime only closes the popup.
void LoginViewController::loadUserData() {
    if (!userSessionHolder_->isConnected()) {
        hidePopup();
        return;
    }
    platform::log::info(kTag, "### sessionHolder isConnected !!!");
    if (auto cached = profileService_->loadProfile(weakSelf())) {
        for (const auto& object : *cached) {
            if (auto profile = std::dynamic_pointer_cast<UserProfile>(object)) {
                registerOwnProfile(profile);
                // Only the first profile counts; going on would register the user and open the
                // contacts again.
                break;
            }
        }
    }
    storeAutomaticLogin();
}

// Keeps what the next automatic log-in needs: the login shown in the form and the session token,
// if the holder has one. The password is not stored, and nothing is written while the option is
// off.
void LoginViewController::storeAutomaticLogin() {
    if (!bAutoLogin_) {
        return;
    }
    // After a social log-in this is whatever the form's field holds, not a name reported by the
    // network.
    SettingsService::setString(text(ui_->loginTextField).toStdString(),
                               std::string(kLoginDefaultsKey));
    if (auto token = userSessionHolder_->sessionToken()) {
        persistenceService_->saveSessionToken(token->string());
    }
}

// Cached and freshly loaded profiles meet here, and the screen hands over to the contacts. Without
// a delegate no other screen opens, but the bar and the popup still go.
void LoginViewController::registerOwnProfile(const std::shared_ptr<UserProfile>& profile) {
    userProfile_ = profile;
    if (auto navigation = delegate()) {
        navigation->displayContacts(profile);
    }
    removeBottomBar();
    play(loginSucceedSound_);
    hidePopup();
}

// A sound is null when there is no sound player, and then nothing plays.
void LoginViewController::play(const std::shared_ptr<ombrel::ui::Sound>& sound) {
    if (sound) {
        sound->play();
    }
}

void LoginViewController::displayNotActivated() {
    displayErrorWithMessage(QStringLiteral("account_not_activated_key"));
    openPopup(PopupContent::NotActivated);
    // resendAction() disables this button, and the same widget is used each time the popup opens,
    // so it has to be enabled again.
    notActivatedUi_->resendPopupButton->setEnabled(true);
    notActivatedUi_->resendPopupButton->unselect();
}

void LoginViewController::resendAction() {
    // Disabled before anything else, so that a second press cannot ask for another mail.
    notActivatedUi_->resendPopupButton->setEnabled(false);
    closePopup();
    accountService_->resendActivationMail(text(ui_->loginTextField).toStdString(), weakSelf());
}

void LoginViewController::displayUpdatePopup() {
    openPopup(PopupContent::Update);
    updateUi_->cancelButton->unselect();
    updateUi_->downloadButton->select();
}

// Opens the download page and quits. The application ends even when the manifest gives no address
// or there is no opener.
void LoginViewController::download() {
    // Only a web address of the manifest is opened; the opener refuses any other.
    if (auto address = manifestService_->getAppStoreURL(); address && urlOpener_) {
        urlOpener_->open(*address);
    }
    hidePopup();
    terminate_();
}

// Declining the update ends the application too, as a refused build is not meant to run on.
void LoginViewController::cancel() {
    hidePopup();
    terminate_();
}

void LoginViewController::forgotPasswordButtonAction() {
    auto* email = forgotUi_->forgotpasswordEmailTextField;
    // An empty login leaves the address typed at an earlier opening in place.
    if (const QString login = text(ui_->loginTextField); !login.isEmpty()) {
        email->setText(login);
    }
    email->setFocusRingType(NSTextFieldColor::FocusRing::None);
    // The check is run by hand here, so that the reset button matches the field's content from the
    // moment the popup opens.
    externErrorForTextField(*email, email->validationCheck());
    openPopup(PopupContent::ForgotPassword, localized("forgot_password_title_key"));
    forgotUi_->cancelPopupButton->unselect();
}

void LoginViewController::externErrorForTextField(NSTextFieldColor& field, bool result) {
    if (&field != forgotUi_->forgotpasswordEmailTextField) {
        return;
    }
    // An empty field keeps the button off even if the check lets it pass. The look and the enabled
    // state are changed together, because enterPressedTextField() relies on isEnabled().
    const bool active = result && !field.getText().isEmpty();
    if (active) {
        forgotUi_->actionPopupButton->select();
    } else {
        forgotUi_->actionPopupButton->desactive();
    }
    forgotUi_->actionPopupButton->setEnabled(active);
}

void LoginViewController::enterPressedTextField(NSTextFieldColor& field) {
    if (&field == forgotUi_->forgotpasswordEmailTextField) {
        // Enter in the popup's field is its own action, when that action may run.
        if (forgotUi_->actionPopupButton->isEnabled()) {
            resetPassword();
        }
        return;
    }
    // Enter in any other field works like the log-in button, including logIn()'s minimum lengths.
    loginButtonAction();
}

// Replaces the popup with a waiting one and sends the request. The handlers of
// ResetPasswordRequest close the waiting popup and clear the field.
void LoginViewController::resetPassword() {
    platform::log::info(kTag, "resetPassword");
    const std::string address = text(forgotUi_->forgotpasswordEmailTextField).toStdString();
    closePopup();
    displayWaitingPopupForTitle(QString());
    forgotUi_->forgotpasswordEmailTextField->clearFocus();
    accountService_->resetPassword(address, weakSelf());
}

void LoginViewController::autoConnectButtonAction() {
    const bool on = ui_->autoConnectButton->isChecked();
    // "%ld" expects a long, hence 1L and 0L rather than the bool itself.
    platform::log::writef(platform::log::Level::Info, kTag, "autoLogin:%ld", on ? 1L : 0L);
    // Takes effect at the next loadUserData(): ticking the box saves the option at once, but not
    // yet the login or the token.
    bAutoLogin_ = on;
    settingsService_->setAutoLoginOption(on);
}

void LoginViewController::showDemoIntroductionPopup() {
    demoUi_->actionDemoPopupButton->select();
    demoUi_->cancelDemoPopupButton->setGrey();
    openPopup(PopupContent::Demo, localized("demo_introduction_title_key"));
}

void LoginViewController::startDemo() {
    hidePopup();
    // The activity is made at the first start and used again afterwards, so its date stays that of
    // the first start.
    if (!demoConference_) {
        demoConference_ = DemoConferenceActivity::activityForDemoConference(container());
        demoConference_->setDate(std::chrono::system_clock::now());
    }
    // The screen is passed as the receiver of the answer; the handlers of
    // CreateDemoConferenceRequest open the conference or report the failure, and close the waiting
    // popup opened next.
    demoConference_->switchInto(weakSelf());
    displayWaitingPopupForTitle(QString());
}

void LoginViewController::cancelDemo() {
    hidePopup();
}

// Shows one of the screen's own contents in a popup and remembers which. `content` must not be
// None, for which popupContent() returns null.
void LoginViewController::openPopup(PopupContent content, const QString& title) {
    QWidget* view = popupContent(content);
    // The popup takes the size its content has: the one its layout asks for.
    view->resize(view->sizeHint().expandedTo(view->minimumSize()));
    displayPopupWithView(view, title);
    shownPopup_ = content;
}

void LoginViewController::closePopup() {
    hidePopup();
}

// shownPopup_ only tells what was opened last, so it is checked against the popup now on display.
// If a waiting popup has replaced the activation one, the remembered content is not inside it and
// the answer is None.
LoginViewController::PopupContent LoginViewController::shownPopupContent() const {
    if (shownPopup_ == PopupContent::None || myPopupOver() == nullptr) {
        return PopupContent::None;
    }
    QWidget* view = popupContent(shownPopup_);
    return view && myPopupOver()->view() && myPopupOver()->view()->isAncestorOf(view)
               ? shownPopup_
               : PopupContent::None;
}

QWidget* LoginViewController::popupContent(PopupContent content) const {
    // There is no default case, so compilers that check enum switches can warn when a new content
    // is added without its widget.
    switch (content) {
        case PopupContent::ForgotPassword:
            return forgotpasswordPopupContent_;
        case PopupContent::NotActivated:
            return accountNotActivedPopupContent_;
        case PopupContent::Update:
            return updatePopupContent_;
        case PopupContent::Demo:
            return demoPopupContent_;
        case PopupContent::None:
            break;
    }
    return nullptr;
}
