#pragma once

#include "ViewController/App/AppConnection.h"
#include "ViewController/App/AppScreens.h"
#include "ViewController/App/MyWindow.h"
#include "ViewController/App/TrayIcon.h"
#include "ViewController/Base/BaseViewDelegate.h"
#include "ViewController/Geometry/WindowGeometry.h"
#include "ViewController/Layout/LayoutConstraint.h"
#include "ViewController/Placeholders/ConferenceViewDelegate.h"
#include "ViewController/Shell/UserNotificationCenter.h"
#include "platform/di/Container.h"
#include "platform/power/PowerEvents.h"
#include "platform/reachability/NetworkInterfaces.h"
#include "platform/reachability/ReachabilityMonitor.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class BaseViewController;
class BackgroundLogout;
class ConferenceDetailsViewController;
class ConferenceViewController;
class ContactDetailsViewController;
class ContactsViewController;
class CreateAccountViewController;
class FaceBookViewController;
class GoogleViewController;
class ImportContactsViewController;
class LoginViewController;
class MainAreasView;
class MeetingDetailsViewController;
class QMenu;
class SchedulingViewController;
class SettingsViewController;

namespace Ui {
class MainWindow;
}

// The controller of the whole client process: its start-up, the one main window with
// its main area (one main screen) and its side area (at most one side screen), the
// screens it makes once and keeps, and the navigation between them; the reachability
// of the session server, the reconnections, sleep, wake and power-off; the
// status-bar item, the dock menu and the answers to the desktop's notifications.
// Main thread only, but for isReachable, which the connection thread may ask.
class AppDelegate : public QObject,
                    public BaseViewDelegate,
                    public MyWindowDelegate,
                    public ConferenceViewDelegate,
                    public ombrel::ui::UserNotificationCenterDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
    Q_OBJECT

  public:
    // The desktop's services, each a fake in the tests.
    struct Desktop {
        std::shared_ptr<platform::reachability::ReachabilityMonitor> reachability;
        std::shared_ptr<platform::reachability::NetworkInterfaces> interfaces;
        std::shared_ptr<platform::power::PowerEvents> power;
        std::shared_ptr<ombrel::ui::UserNotificationCenter> notificationCenter;
        std::shared_ptr<TrayIcon> trayIcon;
        // Ends the process's event loop.
        std::function<void()> terminate;
    };

    struct Settings {
        // "LSUIElement": a status-bar item instead of a dock presence.
        bool statusBarOnly = false;
        // The session server of the one-shot sessions and of the reachability watch.
        std::string defaultHost = "127.0.0.1";
        std::int64_t defaultPort = 10001;
        // The interface checks count their delays in these units.
        std::chrono::milliseconds interfaceCheckUnit{1000};
        std::int32_t reconnectTriesAfterSuccess = 5;
        std::int32_t reconnectTimeAfterSuccess = 5;
        // No check is scheduled once the delay has reached this.
        std::int32_t reconnectTimeLimit = 240;
        // How long a quit waits for its log-out before the process ends anyway.
        std::chrono::milliseconds quitLogoutPatience{3000};
    };

    // `container` holds the core (registerCore) and the screens (registerScreenClasses)
    // of this client; every screen is made from it. `connection` none while the
    // connection controller is missing.
    AppDelegate(std::shared_ptr<platform::di::Container> container,
                std::shared_ptr<AppConnection> connection, Desktop desktop, Settings settings);
    ~AppDelegate() override;

    // Application and window events.
    void applicationDidFinishLaunching();
    bool applicationShouldHandleReopen();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    // None in status-bar-only mode; made once.
    QMenu* applicationDockMenu();
    void showMainWindow();
    void closeWindow();
    void reduceWindow();
    void refreshDevices();
    void devicesDidChangeAdd();
    void devicesDidChangeRemove();

    // MyWindowDelegate.
    bool windowShouldZoom() override;
    void windowWillStartLiveResize() override;
    void windowDidResize() override;
    void windowDidEndLiveResize() override;

    // BaseViewDelegate.
    std::optional<bool> isReachable() override { return bisReachable_.load(); }
    void displayLogin() override;
    void displayContacts(const std::shared_ptr<UserProfile>& profile) override;
    void displayCreateAccount() override;
    void displayLoginWithError(const platform::Error& error) override;
    void signUpWithLogin(const QString& login, const QString& password) override;
    void displayFaceBook(const QString& parameters) override;
    void displayGoogle(const QString& parameters) override;
    void displaySettings(bool show) override;
    void editAvatar() override;
    void editNetworkSettings(bool show) override;
    void displayImportContacts() override;
    void displayScheduling() override;
    void displayMeetingDetails(const MeetingArgument& meeting) override;
    void displayContactDetails(const ContactArgument& contact) override;
    void displayActivityDetails(const ActivityArgument& activity) override;
    void displaySideWithView(QWidget* view) override;
    void closeSideView() override;
    void displayConference(const std::shared_ptr<ConferenceViewController>& screen) override;
    void closeConference() override;
    void openConferenceView(const std::shared_ptr<Conference>& conference) override;
    void mute(bool muted) override;
    void unload() override;
    void logout() override;
    void quit() override;

    // The synchronous log-out after the side screen and the conference are closed;
    // it runs off the main thread, and `done` follows on the main queue.
    void syncLogout(std::function<void()> done = {});
    void cleanAppStateBeforeLogout();
    void hideSide() { displaySideView(false); }

    // ConferenceViewDelegate, for the demonstration conference.
    void conferenceIsFinish() override;
    void userWithIdHasBeenAddedToConference(const std::string& /*userId*/) override {}

    // Reachability and reconnection.
    void updateReachabilityWithValue(bool reachable);
    void displayNetworkError();
    void hideDisplayNetworkError();
    void connectionDidBeginWithType(std::int32_t type);
    void connectionDidSucceedWithType(std::int32_t type);
    void connectionWithTypeDidFailedWithCause(std::int32_t type, std::int32_t cause);
    void startCheckInterface();
    void checkInterface();
    bool checkInterfaceAvailability(const std::string& name) const;

    // Sleep, wake and power-off; the delay holds the system back while it lives.
    void receiveSleepNote(std::shared_ptr<platform::power::PowerDelay> delay);
    void receiveWakeNote();
    void receivePowerOffNote(std::shared_ptr<platform::power::PowerDelay> delay);

    // UserNotificationCenterDelegate.
    void didActivateNotification(NotificationId id,
                                 platform::notifications::ActivationType type) override;
    void didDeliverNotification(NotificationId /*id*/) override {}
    void didDismissNotification(NotificationId id) override;

    // What the tests and the menus read.
    MyWindow* window() const;
    MainAreasView* areas() const;
    QWidget* mainView() const;
    QWidget* sideView() const;
    QMenu* statusMenu() const;
    bool isStatusBarOnly() const { return UIElement_; }
    const std::shared_ptr<BaseViewController>& currentBaseViewController() const {
        return currentBaseViewController_;
    }
    QWidget* currentSideView() const { return currentSideView_; }
    bool isSideDisplayed() const { return bSideIsDisplayed_; }
    bool needsToReconnect() const { return bNeedToReconnect_; }
    std::int32_t reconnectTries() const { return reconnectTries_; }
    std::int32_t reconnectTime() const { return reconnectTime_; }
    // The screen of that class the application has made and keeps; none when it is
    // not made yet, or was dropped.
    template <typename Screen>
    std::shared_ptr<Screen> screen() const {
        return screens_.find<Screen>();
    }
    // The kept screens the tests read, by the names they had.
    std::shared_ptr<LoginViewController> loginViewController() const;
    std::shared_ptr<ContactsViewController> contactsViewController() const;
    std::shared_ptr<SettingsViewController> settingsViewController() const;
    std::shared_ptr<ConferenceViewController> conferenceViewController() const;
    std::shared_ptr<ContactDetailsViewController> contactDetailsViewController() const;
    std::shared_ptr<CreateAccountViewController> createAccountViewController() const;
    std::shared_ptr<FaceBookViewController> faceBookViewController() const;
    std::shared_ptr<GoogleViewController> googleViewController() const;

  private:
    // The kept screen of that class, or a new one from the container, kept, with this
    // application as its navigation delegate.
    template <typename Screen>
    std::shared_ptr<Screen> make();
    // Dropped from the kept screens, its view taken out of the areas.
    template <typename Screen>
    void dropScreen();
    template <typename Page>
    void displaySocialPage(const QString& parameters);
    void unloadSettings();
    // The details screens: none closes the side area (and answers NO); an id or an
    // object shows the screen for it.
    template <typename Screen, typename Object>
    bool displayDetails(
        const std::variant<std::monostate, std::string, std::shared_ptr<Object>>& argument,
        void (Screen::*setId)(const std::string&),
        void (Screen::*setObject)(std::shared_ptr<Object>));
    void makeStatusItem();
    void touchCoreClasses();
    void initSessionStore();
    std::shared_ptr<BaseViewDelegate> weakNavigation();

    void pushViewController(const std::shared_ptr<BaseViewController>& screen);
    void adaptMainViewWithView(QWidget* view, std::function<void()> then);
    void addAndFadeInIntoMainView(const std::shared_ptr<BaseViewController>& screen);
    void displaySideView(bool show);
    void applyFrame(const ombrel::ui::geometry::WindowFrame& frame, bool animateFromCurrent,
                    std::function<void()> then = {});
    void removeFromArea(QWidget* view);
    bool isUserConnected() const;
    std::weak_ptr<ConnectionDelegate> connectionDelegate();

    class ReconnectionObserver;

    const std::shared_ptr<platform::di::Container> container_;
    const std::shared_ptr<AppConnection> connection_;
    const Desktop desktop_;
    const Settings settings_;
    std::shared_ptr<BackgroundLogout> backgroundLogout_;
    std::shared_ptr<ReconnectionObserver> reconnectionObserver_;

    std::unique_ptr<MyWindow> window_;
    std::unique_ptr<Ui::MainWindow> ui_;
    std::unique_ptr<QMenu> dockMenu_;

    bool UIElement_ = false;
    // Status-bar-only mode without a tray: the window stands in for the item.
    bool windowStandsInForStatusItem_ = false;
    std::shared_ptr<BaseViewController> currentBaseViewController_;
    bool bNeedToReconnect_ = false;
    bool bSideIsDisplayed_ = false;
    QPointer<QWidget> currentSideView_;
    // The view of the last push, which no earlier fade-out may take away.
    QPointer<QWidget> pushedView_;
    LayoutConstraints mainConstraints_;
    LayoutConstraints sideConstraints_;
    std::atomic<bool> bisReachable_{false};
    std::int32_t reconnectTries_ = 0;
    std::int32_t reconnectTime_ = 0;

    AppScreens screens_;
};
