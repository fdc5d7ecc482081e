/*
 * Drives the application's one window: which screen fills the main area, which one sits at the
 * side, and how log-in, conferences, reconnection, sleep and quitting move between them. Screens
 * are made on demand through the container and kept in screens_, so a lookup gives null until one
 * is needed. A push fades the old view out, reshapes the window, then fades the new one in, with
 * pushedView_ and currentSideView_ telling late callbacks what is still wanted. Start-up must run
 * on an object already held by a shared_ptr, since the delegates it hands out come from
 * weak_from_this.
 */
#include "ViewController/App/AppDelegate.h"

#include "ViewController/App/BackgroundLogout.h"
#include "ViewController/App/MainAreasView.h"
#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Import/ImportContactsViewController.h"
#include "ViewController/Layout/NSUITools.h"
#include "ViewController/Login/CreateAccountViewController.h"
#include "ViewController/Login/FaceBookViewController.h"
#include "ViewController/Login/GoogleViewController.h"
#include "ViewController/Login/LoginViewController.h"
#include "ViewController/Placeholders/ConferenceDetailsViewController.h"
#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactDetailsViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "ViewController/Placeholders/ContactsViewController.h"
#include "ViewController/Placeholders/MeetingDetailsViewController.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Scheduling/SchedulingViewController.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Settings/SettingsViewController.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Shell/NotificationCenter.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Sound/AudioDevices.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection/client/ClientMessageBuilder.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/services/AuthenticationService.h"
#include "core/services/GroupService.h"
#include "core/services/PersistenceService.h"
#include "core/services/ProfileService.h"
#include "platform/error/Error.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"
#include "ui_MainWindow.h"

#include <QApplication>
#include <QMenu>

namespace {

using ombrel::ui::geometry::WindowFrame;

constexpr const char* kTag = "APP";
// The height limits of the window with a conference as its main screen.
constexpr int kTallest = 1000;

// The width a screen's view was made with, kept before an area first stretches it.
double naturalWidth(QWidget& view) {
    // The first call stores the width on the view itself and later calls return that value. A view
    // made 400 wide and since stretched to 700 by its area still answers 400, so the first call
    // has to come before the view joins an area.
    const QVariant kept = view.property("ombrelNaturalWidth");
    if (kept.isValid()) {
        return kept.toDouble();
    }
    view.setProperty("ombrelNaturalWidth", view.width());
    return view.width();
}

// The area's topmost child view, which the area shows.
QWidget* lastSubview(QWidget& area) {
    // Qt keeps child widgets in stacking order, bottom first, so the last one is on top. An empty
    // area gives null, which callers test for.
    const auto children = area.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return children.isEmpty() ? nullptr : children.back();
}

// Read again for each fade, so a change of the settings applies from the next one.
std::chrono::milliseconds screenFade() {
    return ombrel::ui::UiSettings::current().screenFade;
}

}  // namespace

// Only the window and its menu actions are wired here. Delegates need weak_from_this, which is
// still empty during construction, so they wait for applicationDidFinishLaunching.
AppDelegate::AppDelegate(std::shared_ptr<platform::di::Container> container,
                         std::shared_ptr<AppConnection> connection, Desktop desktop,
                         Settings settings)
    : container_(std::move(container)),
      connection_(std::move(connection)),
      desktop_(std::move(desktop)),
      settings_(std::move(settings)),
      window_(std::make_unique<MyWindow>()),
      ui_(std::make_unique<Ui::MainWindow>()) {
    ui_->setupUi(window_.get());
    window_->setContentView(ui_->contentView);
    connect(ui_->actionShowWindow, &QAction::triggered, this, [this] { showMainWindow(); });
    connect(ui_->actionReduceWindow, &QAction::triggered, this, [this] { reduceWindow(); });
    connect(ui_->actionCloseWindow, &QAction::triggered, this, [this] { closeWindow(); });
    connect(ui_->actionLogout, &QAction::triggered, this, [this] { logout(); });
    connect(ui_->actionQuit, &QAction::triggered, this, [this] { quit(); });
}

AppDelegate::~AppDelegate() {
    // The screens' views go back to their screens before the window goes.
    for (QWidget* area : {mainView(), sideView()}) {
        for (QWidget* child : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            child->hide();
            // Qt deletes child widgets together with their parent, while the screens belong to
            // shared pointers; without this step the window would destroy views that are still
            // owned elsewhere.
            child->setParent(nullptr);
        }
    }
}

MyWindow* AppDelegate::window() const {
    return window_.get();
}

MainAreasView* AppDelegate::areas() const {
    return ui_->contentView;
}

QWidget* AppDelegate::mainView() const {
    return ui_->contentView->mainView();
}

QWidget* AppDelegate::sideView() const {
    return ui_->contentView->sideView();
}

QMenu* AppDelegate::statusMenu() const {
    return ui_->statusMenu;
}

// This lookup and those below never make a screen: they give null before it is first kept and
// again after it is dropped.
std::shared_ptr<LoginViewController> AppDelegate::loginViewController() const {
    return screen<LoginViewController>();
}

std::shared_ptr<ContactsViewController> AppDelegate::contactsViewController() const {
    return screen<ContactsViewController>();
}

std::shared_ptr<SettingsViewController> AppDelegate::settingsViewController() const {
    return screen<SettingsViewController>();
}

std::shared_ptr<ConferenceViewController> AppDelegate::conferenceViewController() const {
    return screen<ConferenceViewController>();
}

std::shared_ptr<ContactDetailsViewController> AppDelegate::contactDetailsViewController() const {
    return screen<ContactDetailsViewController>();
}

std::shared_ptr<CreateAccountViewController> AppDelegate::createAccountViewController() const {
    return screen<CreateAccountViewController>();
}

std::shared_ptr<FaceBookViewController> AppDelegate::faceBookViewController() const {
    return screen<FaceBookViewController>();
}

std::shared_ptr<GoogleViewController> AppDelegate::googleViewController() const {
    return screen<GoogleViewController>();
}

// Returns the kept screen, or makes, wakes and keeps a new one, so callers may use the result
// without a null test. The screen enters screens_ last: a lookup made during awakeFromNib does not
// find it yet.
template <typename Screen>
std::shared_ptr<Screen> AppDelegate::make() {
    if (auto kept = screen<Screen>()) {
        return kept;
    }
    // Through the container, which fills the screen's needs, so that a class bound in
    // the screen's place is the one made.
    auto made = container_->object<Screen>();
    made->awakeFromNib();
    made->setDelegate(weak_from_this());
    screens_.keep<Screen>(made);
    return made;
}

std::shared_ptr<BaseViewDelegate> AppDelegate::weakNavigation() {
    return shared_from_this();
}

// Start-up.

void AppDelegate::applicationDidFinishLaunching() {
    // 1. Status-bar-only mode.
    UIElement_ = settings_.statusBarOnly;
    // Has to run before step 8, because makeStatusItem may set windowStandsInForStatusItem_, which
    // forces the window to show.
    if (UIElement_) {
        makeStatusItem();
    }
    // 2. and 3. The container is the process-wide one, and the core's classes are
    // registered in it; those that set themselves up on first use are made now.
    touchCoreClasses();
    // 4. The default session server.
    initSessionStore();
    // 5. The background reconnections of the connection controller come here.
    if (connection_) {
        // The controller gets a weak pointer; reconnectionObserver_ is what keeps the observer
        // alive.
        connection_->setBackgroundReconnectionDelegate(connectionDelegate());
    }
    // 6. The desktop's notifications.
    if (desktop_.notificationCenter) {
        desktop_.notificationCenter->setDelegate(weak_from_this());
    }
    // 7. The automatic log-in is on until the user chooses.
    auto settingsService = container_->object<SettingsService>();
    // Tests that the key is absent, not that its value is false, so a user who switched the
    // automatic log-in off keeps that choice at the next start.
    if (!SettingsService::stringForKey(SettingsService::kAutoLoginKey)) {
        settingsService->setAutoLoginOption(true);
    }
    // 8. The window, unless the user turned it off.
    if (settingsService->getShowWindowAtStartup() || windowStandsInForStatusItem_) {
        showMainWindow();
    } else {
        closeWindow();
    }
    // 9. The log-in screen is the first main screen.
    displayLogin();
    // 10. The reachability of the session server, reported on a later turn of the
    // main queue.
    if (desktop_.reachability) {
        // Both the callback and the task it posts hold the delegate weakly: a report that arrives
        // late neither prolongs its life nor reaches a destroyed object.
        const std::weak_ptr<AppDelegate> weak = weak_from_this();
        desktop_.reachability->start(settings_.defaultHost, [weak](bool reachable) {
            platform::MainQueue::main()->postAfter(std::chrono::milliseconds(0), [weak, reachable] {
                if (auto self = weak.lock()) {
                    self->updateReachabilityWithValue(reachable);
                }
            });
        });
    }
    // 11. Sleep, wake and power-off.
    if (desktop_.power) {
        const std::weak_ptr<AppDelegate> weak = weak_from_this();
        desktop_.power->start({[weak](auto delay) {
                                   if (auto self = weak.lock()) {
                                       self->receiveSleepNote(std::move(delay));
                                   }
                               },
                               [weak] {
                                   if (auto self = weak.lock()) {
                                       self->receiveWakeNote();
                                   }
                               },
                               [weak](auto delay) {
                                   if (auto self = weak.lock()) {
                                       self->receivePowerOffNote(std::move(delay));
                                   }
                               }});
    }
    // 12. The window's events.
    window_->setDelegate(weak_from_this());
    // 13. Devices plugged in or out, microphones and outputs alike, reach the audio settings.
    container_->object<ombrel::ui::AudioDevices>()->setChangeHandler(
        [weak = std::weak_ptr<AppDelegate>(weak_from_this())](const auto& change) {
            // A change that lists removed devices is handled as a removal, even if it also lists
            // added ones.
            if (auto self = weak.lock()) {
                if (!change.removed.empty()) {
                    self->devicesDidChangeRemove();
                } else {
                    self->devicesDidChangeAdd();
                }
            }
        });
    // 14.
    refreshDevices();
    // Without a dock, its menu sits on the tray icon (see applicationDockMenu).
    if (!UIElement_ && desktop_.trayIcon && desktop_.trayIcon->isAvailable()) {
        // Status-bar-only mode is left out because makeStatusItem has already dealt with the icon
        // there, and applicationDockMenu would return null.
        desktop_.trayIcon->show(QIcon(ombrel::ui::imageNamed(QStringLiteral("statusBar"))),
                                applicationDockMenu(), [this] { applicationShouldHandleReopen(); });
    }
}

void AppDelegate::makeStatusItem() {
    if (!desktop_.trayIcon || !desktop_.trayIcon->isAvailable()) {
        // No tray here (a bare X server, the offscreen platform): without the window
        // the user would have no way into the client.
        platform::log::info(kTag, "No system tray: the window stands in for the status-bar item");
        // Read in step 8 of the start-up, where it outweighs the user's setting to start without
        // the window.
        windowStandsInForStatusItem_ = true;
        return;
    }
    // This icon carries the status menu and an empty activation handler; the one shown outside
    // status-bar-only mode reopens the window instead.
    desktop_.trayIcon->show(QIcon(ombrel::ui::imageNamed(QStringLiteral("statusBar"))),
                            ui_->statusMenu, {});
}

void AppDelegate::touchCoreClasses() {
    // In the start-up's order; the others of the list join as they are built.
    container_->object<ConnectionController>();
    container_->object<AuthenticationService>();
    container_->object<PersistenceService>();
    container_->object<ClientMessageBuilder>();
    container_->object<PushAggregator>();
    container_->object<UserSessionHolder>();
    container_->object<ProfileService>();
    container_->object<GroupService>();
}

void AppDelegate::initSessionStore() {
    container_->object<SessionStore>()->setDefaultHostAddress(settings_.defaultHost,
                                                              settings_.defaultPort);
}

// Application and window events.

bool AppDelegate::applicationShouldHandleReopen() {
    // Also the tray icon's activation handler, where the returned value is ignored.
    showMainWindow();
    return true;
}

QMenu* AppDelegate::applicationDockMenu() {
    if (UIElement_) {
        return nullptr;
    }
    // Built at the first request and then reused. The delegate owns the menu, so callers must not
    // delete the pointer they get.
    if (!dockMenu_) {
        dockMenu_ = std::make_unique<QMenu>();
        dockMenu_->addAction(ombrel::ui::localizedString(QStringLiteral("Log out")), this,
                             [this] { logout(); });
        dockMenu_->addAction(ombrel::ui::localizedString(QStringLiteral("Show window")), this,
                             [this] { showMainWindow(); });
    }
    return dockMenu_.get();
}

void AppDelegate::showMainWindow() {
    // Showing a window that is already visible does not bring it forward, hence the raise and the
    // request for keyboard focus.
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void AppDelegate::closeWindow() {
    window_->close();
}

void AppDelegate::reduceWindow() {
    window_->showMinimized();
}

void AppDelegate::refreshDevices() {
    make<SettingsViewController>()->refreshDevices();
}

void AppDelegate::devicesDidChangeAdd() {
    make<SettingsViewController>()->devicesDidChangeAdd();
}

void AppDelegate::devicesDidChangeRemove() {
    make<SettingsViewController>()->devicesDidChangeRemove();
}

bool AppDelegate::windowShouldZoom() {
    // A zoom request closes the side area, and the answer is false whatever the state was.
    closeSideView();
    return false;
}

void AppDelegate::windowWillStartLiveResize() {
    ombrel::ui::NotificationCenter::defaultCenter().post(QStringLiteral("beginResize"));
}

void AppDelegate::windowDidResize() {
    ombrel::ui::NotificationCenter::defaultCenter().post(QStringLiteral("didResize"));
}

void AppDelegate::windowDidEndLiveResize() {
    ombrel::ui::NotificationCenter::defaultCenter().post(QStringLiteral("endResize"));
}

// The main area.

void AppDelegate::pushViewController(const std::shared_ptr<BaseViewController>& screen) {
    QWidget* view = screen->view();
    // Called for its side effect: the width must be on record before the area stretches the view.
    naturalWidth(*view);
    // 1. The screen shown so far fades out.
    pushedView_ = view;
    // pushedView_ is already updated at this point, so fades still running from earlier pushes
    // compare themselves with the newest choice.
    QWidget* previous = lastSubview(*mainView());
    // Pushing the view that is already on top skips the fade-out, which would otherwise end by
    // fading the very view being shown.
    if (previous != nullptr && previous != view) {
        NSUITools::removeConstraints(mainConstraints_);
        mainConstraints_.clear();
        // The view may be destroyed while it fades; the QPointer then turns null and the callback
        // does nothing. If A gives way to B and is pushed again before its fade ends, A equals
        // pushedView_ and stays in the area.
        QPointer<QWidget> leaving(previous);
        ombrel::ui::fadeView(*previous, 0, screenFade(), [this, leaving] {
            // Unless it was pushed again meanwhile.
            if (leaving && leaving != pushedView_) {
                removeFromArea(leaving);
            }
        });
    }
    // 2. The window takes the screen's width; 4. the screen fades in after.
    const std::weak_ptr<BaseViewController> weakScreen = screen;
    // The screen is held weakly because it may be dropped during the window's animation; in that
    // case nothing is added to the area.
    adaptMainViewWithView(view, [this, weakScreen] {
        if (auto pushed = weakScreen.lock()) {
            addAndFadeInIntoMainView(pushed);
        }
    });
    // 3.
    screen->setDelegate(weak_from_this());
}

void AppDelegate::adaptMainViewWithView(QWidget* view, std::function<void()> then) {
    const double width = naturalWidth(*view);
    const WindowFrame frame = ombrel::ui::geometry::frameForMainScreen(
        ombrel::ui::fromQt(QRectF(window_->frame())), areas()->mainAreaWidth(), width);
    // The frame above is computed from the area's previous width, so the new width may be stored
    // only now.
    areas()->setMainAreaWidth(width);
    // At once, then through the animation, which the fade-in waits for.
    applyFrame(frame, false);
    applyFrame(frame, true, std::move(then));
}

void AppDelegate::addAndFadeInIntoMainView(const std::shared_ptr<BaseViewController>& screen) {
    // Changes here, after the window's animation, and not at the push. Until then
    // currentBaseViewController_ still names the screen that is being left.
    currentBaseViewController_ = screen;
    QWidget* view = screen->view();
    // Made transparent before it is shown, so that the view does not flash at full strength ahead
    // of its fade-in.
    ombrel::ui::setViewAlpha(*view, 0);
    NSUITools::removeConstraints(mainConstraints_);
    view->setParent(mainView());
    // Qt hides a widget whenever its parent changes, so the view has to be shown again explicitly.
    view->show();
    mainConstraints_ = NSUITools::autoEdgeView(view, mainView());
    ombrel::ui::fadeView(*view, 1, screenFade());
}

void AppDelegate::applyFrame(const WindowFrame& frame, bool animateFromCurrent,
                             std::function<void()> then) {
    // Both limits go in before the frame, because Qt clamps a window's size to the limits in
    // force. The casts drop fractions: a minimum of 400.7 becomes 400.
    window_->setMinimumSize(static_cast<int>(frame.minimumSize.width),
                            static_cast<int>(frame.minimumSize.height));
    window_->setMaximumSize(static_cast<int>(frame.maximumSize.width),
                            static_cast<int>(frame.maximumSize.height));
    window_->setFrame(ombrel::ui::toQt(frame.frame).toRect(), animateFromCurrent, std::move(then));
}

void AppDelegate::removeFromArea(QWidget* view) {
    // Hidden first, since a widget without a parent counts as a window of its own.
    view->hide();
    view->setParent(nullptr);
    // Screens are kept and reused, so the opacity a fade took to 0 is restored here; a later owner
    // can then show the view without knowing about the fade.
    ombrel::ui::setViewAlpha(*view, 1);
}

// The side area.

void AppDelegate::displaySideWithView(QWidget* view) {
    if (view == nullptr) {
        return;
    }
    // Set before the parent test below. A view still fading out has its parent, and the end of
    // that fade in closeSideView looks at this pointer to decide whether the view stays.
    currentSideView_ = view;
    if (view->parentWidget() != nullptr) {
        return;
    }
    // Records the width while the view is still unstretched; displaySideView reads it back when it
    // computes the frame.
    naturalWidth(*view);
    ombrel::ui::setViewAlpha(*view, 0);
    if (QWidget* shown = lastSubview(*sideView())) {
        NSUITools::removeConstraints(sideConstraints_);
        // The old side view leaves at once, without a fade, so that the area holds the new one
        // alone.
        removeFromArea(shown);
    }
    view->setParent(sideView());
    view->lower();
    view->show();
    sideConstraints_ = NSUITools::autoEdgeView(view, sideView());
    // Comes after currentSideView_ is set, because the wider frame depends on that view's natural
    // width. If the area is already open this call returns early and the window keeps its size.
    displaySideView(true);
    ombrel::ui::fadeView(*view, 1, screenFade());
}

void AppDelegate::displaySideView(bool show) {
    // The frame is touched only when the state changes: a second request to open would otherwise
    // add the side width to a window that already has it.
    if (show == bSideIsDisplayed_) {
        return;
    }
    bSideIsDisplayed_ = show;
    const auto current = ombrel::ui::fromQt(QRectF(window_->frame()));
    WindowFrame frame;
    if (show) {
        // Stays empty when there is no current side view or it has been destroyed; frameWithSide
        // is then called without a width.
        std::optional<double> sideWidth;
        if (currentSideView_) {
            sideWidth = naturalWidth(*currentSideView_);
        }
        frame = ombrel::ui::geometry::frameWithSide(current, areas()->mainAreaWidth(), sideWidth);
    } else {
        frame = ombrel::ui::geometry::frameWithoutSide(current, areas()->mainAreaWidth());
        if (const auto home = screen<ContactsViewController>()) {
            // The contacts screen draws the line beside the side area, so the line goes when the
            // area closes.
            home->sideLine()->hide();
        }
    }
    applyFrame(frame, true);
    window_->showRezisable(show);
}

void AppDelegate::closeSideView() {
    // While a conference room is kept, the side area returns to the room and does not close. Code
    // that wants it really closed has to drop the room first, as closeConference does.
    if (screen<ConferenceViewController>()) {
        displayConference(nullptr);
        return;
    }
    if (const auto settings = screen<SettingsViewController>()) {
        settings->unload();
    }
    if (QWidget* shown = lastSubview(*sideView())) {
        QPointer<QWidget> leaving(shown);
        // The callback decides at the end of the fade, not at its start, because
        // displaySideWithView may have asked for the same view in between. That view then has its
        // opacity put back and keeps its place.
        ombrel::ui::fadeView(*shown, 0, screenFade(), [this, leaving] {
            if (leaving && leaving != currentSideView_) {
                NSUITools::removeConstraints(sideConstraints_);
                sideConstraints_.clear();
                removeFromArea(leaving);
            } else if (leaving) {
                // Shown again while it faded: it stays.
                ombrel::ui::setViewAlpha(*leaving, 1);
            }
        });
        // Tells the fade's callback that the view is no longer wanted, unless a later
        // displaySideWithView sets it again.
        currentSideView_ = nullptr;
    }
    // Not held back until the fade ends: the window begins to narrow while the view is still
    // disappearing.
    displaySideView(false);
}

// The conference.

bool AppDelegate::isUserConnected() const {
    return container_->object<UserSessionHolder>()->isConnected();
}

void AppDelegate::displayConference(const std::shared_ptr<ConferenceViewController>& given) {
    // A null argument means the room already kept, which is how closeSideView brings it back; a
    // given room replaces the kept one.
    if (given) {
        screens_.keep<ConferenceViewController>(given);
    }
    const auto room = screen<ConferenceViewController>();
    if (!room) {
        return;
    }
    room->setDelegate(weak_from_this());
    // With a user session the room opens at the side, next to the main screen. Without one it
    // becomes the main screen itself.
    if (isUserConnected()) {
        displaySideWithView(room->view());
    } else {
        pushViewController(room);
        // Must follow the push, whose applyFrame has just set the maximum size meant for an
        // ordinary main screen.
        window_->setMaximumSize(
            static_cast<int>(
                ombrel::ui::geometry::maximumWidthForMainConference(naturalWidth(*room->view()))),
            kTallest);
        areas()->setMainSpansWindow(true);
    }
    room->viewDidAppear();
}

void AppDelegate::closeConference() {
    // Dropped before closeSideView runs; with the room still kept, that call would display it
    // again.
    screens_.drop<ConferenceViewController>();
    if (const auto home = screen<ContactsViewController>()) {
        home->setConferenceViewController(nullptr);
    }
    closeSideView();
}

void AppDelegate::openConferenceView(const std::shared_ptr<Conference>& conference) {
    platform::log::info(kTag, "CONF - opening conference view");
    auto room = screen<ConferenceViewController>();
    if (!room) {
        room = make<ConferenceViewController>();
        // Needed only for a room made here: one that is already kept has had its delegate set.
        room->setConferenceViewDelegate(weak_from_this());
    }
    displayConference(room);
    room->setConference(conference);
}

void AppDelegate::conferenceIsFinish() {
    areas()->setMainSpansWindow(false);
    displayLogin();
    if (const auto room = screen<ConferenceViewController>()) {
        room->unload();
        screens_.drop<ConferenceViewController>();
    }
}

// Navigation.

void AppDelegate::displayLogin() {
    const auto login = make<LoginViewController>();
    // Taken before the push below, which goes on to replace the current screen.
    const auto shown = currentBaseViewController_;
    // The test for a null screen matters: at start-up nothing is shown and no social page has been
    // made, and two null pointers would compare as equal.
    const bool onSocialPage = shown && (shown == screen<FaceBookViewController>() ||
                                        shown == screen<GoogleViewController>());
    if (onSocialPage) {
        if (connection_) {
            connection_->logoutWithoutPresence();
        }
        syncLogout();
    }
    login->hidePopup();
    pushViewController(login);
    // The side area may hold settings or details that belong to the session being left.
    closeSideView();
    login->viewDidAppear();
}

void AppDelegate::displayContacts(const std::shared_ptr<UserProfile>& profile) {
    // With no tries left, checkInterface does not reconnect and startCheckInterface schedules
    // nothing, until a successful connection or a wake from sleep fills the count again.
    reconnectTries_ = 0;
    const auto home = make<ContactsViewController>();
    if (const auto login = screen<LoginViewController>()) {
        // The user comes from the log-in screen, if there is one, and is set before the presence
        // and the profile.
        home->setUser(login->user());
    }
    home->restorePresenceState();
    home->setProfile(profile);
    pushViewController(home);
    // The two lists are parts of the contacts screen and are never pushed themselves, so they are
    // told of their appearance by hand.
    home->contactsListViewController()->viewDidAppear();
    home->conferencesListViewController()->viewDidAppear();
}

void AppDelegate::displayCreateAccount() {
    pushViewController(make<CreateAccountViewController>());
    if (const auto login = screen<LoginViewController>()) {
        login->viewDidDisappear();
    }
}

void AppDelegate::displayLoginWithError(const platform::Error& error) {
    displayLogin();
    // The lookup cannot be null here, as displayLogin makes the screen. The error comes second
    // because displayLogin hides the popup.
    screen<LoginViewController>()->handleError(error);
}

void AppDelegate::signUpWithLogin(const QString& login, const QString& password) {
    const auto form = make<LoginViewController>();
    form->signUpWithLogin(login, password);
    pushViewController(form);
}

// Shared by the social log-in pages: the parameters are set before the page is pushed, and the
// log-in screen is told that it has gone only afterwards.
template <typename Page>
void AppDelegate::displaySocialPage(const QString& parameters) {
    const auto page = make<Page>();
    page->setParams(parameters);
    pushViewController(page);
    page->viewDidAppear();
    if (const auto login = screen<LoginViewController>()) {
        login->viewDidDisappear();
    }
}

void AppDelegate::displayFaceBook(const QString& parameters) {
    displaySocialPage<FaceBookViewController>(parameters);
}

void AppDelegate::displayGoogle(const QString& parameters) {
    displaySocialPage<GoogleViewController>(parameters);
}

void AppDelegate::displaySettings(bool show) {
    const auto settings = make<SettingsViewController>();
    if (show) {
        displaySideWithView(settings->view());
        settings->displayAllTabs();
    } else {
        settings->unload();
        closeSideView();
    }
}

void AppDelegate::editAvatar() {
    const auto settings = make<SettingsViewController>();
    displaySideWithView(settings->view());
    settings->displayAllTabs();
    settings->push("Profile");
}

void AppDelegate::editNetworkSettings(bool show) {
    const auto settings = make<SettingsViewController>();
    if (show) {
        settings->unload();
        displaySideWithView(settings->view());
        settings->pushOnly("Network");
    } else {
        closeSideView();
    }
}

void AppDelegate::unloadSettings() {
    if (const auto settings = screen<SettingsViewController>()) {
        settings->unload();
    }
}

void AppDelegate::displayImportContacts() {
    const auto hub = make<ImportContactsViewController>();
    unloadSettings();
    displaySideWithView(hub->view());
}

void AppDelegate::displayScheduling() {
    const auto form = make<SchedulingViewController>();
    form->unload();
    displaySideWithView(form->view());
}

void AppDelegate::displayMeetingDetails(const MeetingArgument& meeting) {
    auto details = screen<MeetingDetailsViewController>();
    if (!details) {
        details = make<MeetingDetailsViewController>();
        // Set once, when the screen is made, to the contacts screen kept at that moment, which may
        // be null.
        details->setBaseViewDelegate(screen<ContactsViewController>());
    }
    // An argument that is neither an id nor a meeting sets nothing, and the screen keeps the
    // meeting it had.
    if (const auto* id = std::get_if<std::string>(&meeting)) {
        details->setMeetingId(*id);
    } else if (const auto* object = std::get_if<std::shared_ptr<Meeting>>(&meeting)) {
        details->setMeeting(*object);
    }
    details->unload();
    displaySideWithView(details->view());
}

// One path for contacts and activities: the two member pointers say which screen to make and how
// to hand it an id or an object. The result is false if the argument was empty and the side area
// was closed instead.
template <typename Screen, typename Object>
bool AppDelegate::displayDetails(
    const std::variant<std::monostate, std::string, std::shared_ptr<Object>>& argument,
    void (Screen::*setId)(const std::string&), void (Screen::*setObject)(std::shared_ptr<Object>)) {
    // Tested before anything is made, so an empty argument never creates a details screen.
    if (std::holds_alternative<std::monostate>(argument)) {
        closeSideView();
        return false;
    }
    const auto details = make<Screen>();
    // Renewed at every display, because unload drops the contacts screen and a later log-in makes
    // another one.
    details->setBaseViewDelegate(screen<ContactsViewController>());
    unloadSettings();
    displaySideWithView(details->view());
    // The empty case has already returned, so whatever is not a string is the object, and std::get
    // finds it.
    if (const auto* id = std::get_if<std::string>(&argument)) {
        ((*details).*setId)(*id);
    } else {
        ((*details).*setObject)(std::get<std::shared_ptr<Object>>(argument));
    }
    return true;
}

void AppDelegate::displayContactDetails(const ContactArgument& contact) {
    displayDetails(contact, &ContactDetailsViewController::setAssociatedId,
                   &ContactDetailsViewController::setContact);
}

void AppDelegate::displayActivityDetails(const ActivityArgument& activity) {
    displayDetails(activity, &ConferenceDetailsViewController::setActivityId,
                   &ConferenceDetailsViewController::setActivity);
}

void AppDelegate::mute(bool muted) {
    if (const auto home = screen<ContactsViewController>()) {
        home->mute(muted);
    }
}

template <typename Screen>
void AppDelegate::dropScreen() {
    // Made again when next needed; a view still in an area goes back to its screen.
    if (const auto kept = screen<Screen>();
        kept && (kept->parentWidget() == mainView() || kept->parentWidget() == sideView())) {
        // The pointer named kept holds the screen during this call, so its view is still alive
        // while it leaves the area.
        removeFromArea(kept.get());
    }
    screens_.drop<Screen>();
}

void AppDelegate::unload() {
    // Done before the drops below, after which these lookups would give null. Screens that were
    // never made are skipped. The conference details are unloaded but stay kept.
    for (const std::shared_ptr<BaseViewController>& shown :
         {std::shared_ptr<BaseViewController>(screen<ContactsViewController>()),
          std::shared_ptr<BaseViewController>(screen<ConferenceDetailsViewController>()),
          std::shared_ptr<BaseViewController>(screen<ContactDetailsViewController>())}) {
        if (shown) {
            shown->unload();
        }
    }
    dropScreen<FaceBookViewController>();
    dropScreen<ContactDetailsViewController>();
    dropScreen<CreateAccountViewController>();
    dropScreen<ImportContactsViewController>();
    dropScreen<ContactsViewController>();
}

void AppDelegate::logout() {
    cleanAppStateBeforeLogout();
    // Makes the log-in screen if needed, so the lookup on the next line cannot be null.
    displayLogin();
    screen<LoginViewController>()->logout();
    // Comes last, once the log-in screen is on its way in. It may drop the contacts screen in the
    // middle of its fade-out, which the QPointer in pushViewController allows for.
    unload();
}

void AppDelegate::quit() {
    // The window goes at once; the process ends once the log-out is through, or
    // after the patience, whichever comes first.
    window_->hide();
    // Shared because the timer and the log-out each hold their own copy of the closure. If the
    // log-out finishes first, the timer later finds true here and returns without ending the
    // process a second time.
    auto terminated = std::make_shared<bool>(false);
    // Copies the terminate function and captures no pointer to the delegate, so it can still run
    // after the delegate is gone.
    auto terminate = [terminate = desktop_.terminate, terminated] {
        if (*terminated) {
            return;
        }
        *terminated = true;
        if (terminate) {
            terminate();
        } else {
            QCoreApplication::quit();
        }
    };
    // Armed before the log-out starts, so the process ends even if the log-out never reports back.
    platform::MainQueue::main()->postAfter(settings_.quitLogoutPatience, terminate);
    syncLogout(terminate);
}

void AppDelegate::syncLogout(std::function<void()> done) {
    cleanAppStateBeforeLogout();
    // Uses make and not a lookup: the log-in screen carries out the log-out even if it has never
    // been shown.
    make<LoginViewController>()->syncLogout(std::move(done));
}

void AppDelegate::cleanAppStateBeforeLogout() {
    // Held here: leaving may drop the room.
    if (const auto room = screen<ConferenceViewController>()) {
        room->leaveConferenceAction();
    }
    closeSideView();
}

// Reachability and reconnection.

void AppDelegate::updateReachabilityWithValue(bool reachable) {
    // Stored before anything else, since the connection thread may ask for it through the observer
    // at any time.
    bisReachable_ = reachable;
    if (!reachable) {
        make<LoginViewController>()->updateReachabilityWithValue(false);
        displayNetworkError();
        if (const auto room = screen<ConferenceViewController>()) {
            room->leaveConferenceAction();
        }
        // Remembers that the session was cut by the network, so that the next report of a
        // reachable server reconnects.
        bNeedToReconnect_ = true;
        syncLogout();
        return;
    }
    make<LoginViewController>()->updateReachabilityWithValue(true);
    hideDisplayNetworkError();
    if (bNeedToReconnect_) {
        // Cleared before the reconnection, so that a second report of a reachable server does not
        // start another one.
        bNeedToReconnect_ = false;
        // The make call above guarantees that the log-in screen exists.
        screen<LoginViewController>()->reconnect();
    }
    checkInterface();
}

void AppDelegate::displayNetworkError() {
    const auto shown = currentBaseViewController_;
    if (shown) {
        shown->displayNetworkError();
    }
    displayLogin();
    // The popup of a screen that has just faded out would never be seen: the log-in
    // screen that takes its place shows it too.
    if (const auto login = screen<LoginViewController>(); shown != login) {
        login->displayNetworkError();
    }
}

void AppDelegate::hideDisplayNetworkError() {
    if (currentBaseViewController_) {
        currentBaseViewController_->hidePopup();
    }
    // The contacts screen may be kept without being the current one, so its popup is hidden
    // separately.
    if (const auto home = screen<ContactsViewController>()) {
        home->hidePopup();
    }
}

void AppDelegate::connectionDidBeginWithType(std::int32_t /*type*/) {
    if (currentBaseViewController_) {
        currentBaseViewController_->displayWaitingPopupForTitle(QStringLiteral("Reconnecting"));
    }
    // Each attempt that begins costs one try. The count can fall below zero, which the tests for
    // more than 0 treat as no tries left.
    --reconnectTries_;
}

void AppDelegate::connectionDidSucceedWithType(std::int32_t type) {
    if (currentBaseViewController_) {
        currentBaseViewController_->hidePopup();
    }
    // The count and the delay are filled before startCheckInterface, which reads both to decide
    // whether to schedule another check.
    reconnectTries_ = settings_.reconnectTriesAfterSuccess;
    reconnectTime_ = settings_.reconnectTimeAfterSuccess;
    startCheckInterface();
    // The log-in screen hears of the success only while it sits in an area. During a reconnection
    // behind another screen it is left alone.
    if (const auto login = screen<LoginViewController>();
        login && login->parentWidget() != nullptr) {
        login->connectionDidSucceedWithType(type);
    }
}

void AppDelegate::connectionWithTypeDidFailedWithCause(std::int32_t /*type*/,
                                                       std::int32_t /*cause*/) {
    if (currentBaseViewController_) {
        currentBaseViewController_->hidePopup();
    }
    displayLogin();
}

void AppDelegate::startCheckInterface() {
    // Checks at once, then again after delays that double until they reach the limit. With a first
    // delay of 1 and a limit of 10, further checks follow after 1, 2, 4 and 8 units; the delay is
    // then 16 and no more are scheduled.
    checkInterface();
    if (reconnectTries_ > 0 && reconnectTime_ < settings_.reconnectTimeLimit) {
        platform::log::writef(platform::log::Level::Info, kTag, "Try to reconnect in %d seconds",
                              reconnectTime_);
        const std::weak_ptr<AppDelegate> weak = weak_from_this();
        platform::MainQueue::main()->postAfter(reconnectTime_ * settings_.interfaceCheckUnit,
                                               [weak] {
                                                   if (auto self = weak.lock()) {
                                                       self->startCheckInterface();
                                                   }
                                               });
        // Doubled after the task is posted, so the new value counts for the next check and not for
        // the one just scheduled.
        reconnectTime_ *= 2;
    }
}

void AppDelegate::checkInterface() {
    if (!connection_) {
        return;
    }
    const auto name = connection_->currentInterface();
    // Reconnects only if the session's interface is known, has lost its IPv4 address, and tries
    // remain. An unknown interface is not taken for a lost one.
    if (name && !checkInterfaceAvailability(*name) && reconnectTries_ > 0) {
        // The old session is left first; the reconnection then starts from the stored session and
        // reports to the same observer as the background ones.
        connection_->logoutWithoutPresence();
        connection_->reconnectFromSessionWithDelegate(connectionDelegate());
    }
}

bool AppDelegate::checkInterfaceAvailability(const std::string& name) const {
    if (!desktop_.interfaces) {
        // With nothing to ask about interfaces no address can be confirmed, and checkInterface
        // treats this answer like a lost address.
        return false;
    }
    return platform::reachability::hasIPv4Address(*desktop_.interfaces, name);
}

// Sleep, wake and power-off.

void AppDelegate::receiveSleepNote(std::shared_ptr<platform::power::PowerDelay> /*delay*/) {
    // The delay is not kept, so this handler's hold on it ends when the call returns.
    if (const auto home = screen<ContactsViewController>()) {
        home->goesToSleep();
    }
}

void AppDelegate::receiveWakeNote() {
    // Nothing reconnects yet: the flag is acted on at the next report of a reachable server.
    bNeedToReconnect_ = true;
    reconnectTries_ = settings_.reconnectTriesAfterSuccess;
    reconnectTime_ = settings_.reconnectTimeAfterSuccess;
    if (const auto home = screen<ContactsViewController>()) {
        home->restorePresenceState();
    }
}

void AppDelegate::receivePowerOffNote(std::shared_ptr<platform::power::PowerDelay> delay) {
    if (const auto home = screen<ContactsViewController>()) {
        home->savePresence();
    }
    // Queued, not waited for; the system waits for the log-out as long as the delay
    // lives, and bounds that wait itself.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The lambda is mutable so that the delay can be moved on out of its capture. If it returns
    // early, the delay is released along with the task and the system need not wait for a log-out
    // that will not happen.
    platform::MainQueue::main()->post([weak, delay = std::move(delay)]() mutable {
        auto self = weak.lock();
        if (!self || !self->connection_) {
            return;
        }
        // A shared copy, so the log-out can finish even if the delegate goes away in the meantime.
        const auto connection = self->connection_;
        // The second callback has an empty body and exists for what it captures: it owns the
        // delay, which therefore lives as long as the callback is kept.
        self->container_->object<BackgroundLogout>()->run(
            [connection] { connection->syncLogout(); }, [delay = std::move(delay)] {});
    });
}

// Notifications.

void AppDelegate::didActivateNotification(NotificationId id,
                                          platform::notifications::ActivationType type) {
    const auto home = screen<ContactsViewController>();
    // Only the action button accepts the invitation, and only if the contacts screen exists. Any
    // other activation just removes the notification.
    if (type == platform::notifications::ActivationType::ActionButtonClicked && home) {
        home->contactsListViewController()->repliedToInvitationWithResponse(true);
    }
    if (desktop_.notificationCenter) {
        desktop_.notificationCenter->removeDeliveredNotification(id);
    }
}

void AppDelegate::didDismissNotification(NotificationId /*id*/) {
    platform::log::info(kTag, "Dismiss notif");
}

// The connection controller's observer of this application: its calls come on the
// main thread but isReachable, which the connection thread asks and which reads the
// last report without waiting.
class AppDelegate::ReconnectionObserver final : public ConnectionDelegate {
  public:
    // Held weakly because the delegate owns this observer; a strong pointer back would keep both
    // alive for ever.
    explicit ReconnectionObserver(std::weak_ptr<AppDelegate> app) : app_(std::move(app)) {}

    void connectionDidBeginWithType(AuthenticationType type) override {
        // Once the delegate is gone the lock fails and the call does nothing; the other callbacks
        // follow the same pattern.
        if (auto app = app_.lock()) {
            app->connectionDidBeginWithType(type);
        }
    }
    void connectionDidSucceedWithType(AuthenticationType type) override {
        if (auto app = app_.lock()) {
            app->connectionDidSucceedWithType(type);
        }
    }
    void connectionWithTypeDidFailedWithCause(AuthenticationType type,
                                              std::int32_t cause) override {
        if (auto app = app_.lock()) {
            app->connectionWithTypeDidFailedWithCause(type, cause);
        }
    }
    bool isReachable() override {
        auto app = app_.lock();
        // Before the first report there is no value, and that counts as unreachable, as does a
        // delegate that no longer exists.
        return app && app->isReachable().value_or(false);
    }

  private:
    std::weak_ptr<AppDelegate> app_;
};

std::weak_ptr<ConnectionDelegate> AppDelegate::connectionDelegate() {
    // Made once and then shared by background and requested reconnections. Callers get a weak
    // pointer, so the observer lasts as long as reconnectionObserver_ holds it.
    if (!reconnectionObserver_) {
        reconnectionObserver_ = std::make_shared<ReconnectionObserver>(weak_from_this());
    }
    return reconnectionObserver_;
}
