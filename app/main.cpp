// The client: the Qt application with its main queue, the core wired into the
// process-wide container, the desktop's services, and the application delegate.

#include "ViewController/App/AppDelegate.h"
#include "ViewController/App/ControllerAppConnection.h"
#include "ViewController/ScreenClasses.h"
#include "ViewController/Shell/QtMainQueue.h"
#include "ViewController/Shell/UserNotificationCenter.h"
#include "ViewController/Sound/AudioDeviceSoundPlayer.h"
#include "ViewController/Sound/AudioDevices.h"
#include "ViewController/Web/WebGraphics.h"
#include "app/SingleInstance.h"
#include "core/connection-control/ConnectionController.h"
#include "core/model/MediaAPIMaker.h"
#include "core/startup/CoreRegistration.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/di/Container.h"
#include "platform/notifications/FreedesktopNotifier.h"
#include "platform/power/LogindPowerEvents.h"
#include "platform/reachability/NetworkInterfaces.h"
#include "platform/reachability/SystemReachabilityMonitor.h"
#include "platform/secrets/LibsecretStore.h"
#include "platform/urlopener/UrlOpener.h"
#include "toolkit/KTKeychainWrapper.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QThreadPool>

#include <memory>

namespace {

// The settings of the start-up: the user defaults hold them, the command line
// overrides them.
AppDelegate::Settings startupSettings(const QApplication& application) {
    AppDelegate::Settings settings;
    const auto defaults = platform::defaults::UserDefaults::standard();
    // A stored value of another type is passed over, as is a missing one, and the field keeps what
    // `Settings` gave it. The host and port below follow the same rule.
    if (const auto value = defaults->value("LSUIElement"); value && value->is_boolean()) {
        settings.statusBarOnly = value->get<bool>();
    }
    if (const auto value = defaults->value("defaultSessionHost"); value && value->is_string()) {
        settings.defaultHost = value->get<std::string>();
    }
    if (const auto value = defaults->value("defaultSessionPort");
        value && value->is_number_integer()) {
        settings.defaultPort = value->get<std::int64_t>();
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ombrel, conferences with spatial sound"));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("The session server (default 127.0.0.1)."),
                                  QStringLiteral("host"));
    // The default named here is help text only. The parser is given no default value, so an absent
    // option reads as an empty string and the settings decide.
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Its port (default 10001)."),
                                  QStringLiteral("port"));
    const QCommandLineOption statusBarOnly(QStringLiteral("status-bar-only"),
                                           QStringLiteral("Run as a status-bar item only."));
    parser.addOptions({host, port, statusBarOnly});
    // Ends the process itself after `--help` or on an unknown option. It runs before the search
    // for a running client, so asking for help brings up no other client's window.
    parser.process(application);
    if (parser.isSet(host)) {
        settings.defaultHost = parser.value(host).toStdString();
    }
    bool numeric = false;
    // "--port 12000" gives 12000; "--port abc" fails the conversion and leaves the port from the
    // user defaults or from `Settings`.
    if (const int value = parser.value(port).toInt(&numeric); parser.isSet(port) && numeric) {
        settings.defaultPort = value;
    }
    // The switch can only turn the mode on: without it a stored true stays, and no option here
    // turns that off.
    if (parser.isSet(statusBarOnly)) {
        settings.statusBarOnly = true;
    }
    return settings;
}

}  // namespace

// The order of the steps matters. The drawing context is deferred before the application object
// exists, because `deferWebGraphics` returns without effect afterwards. A second launch leaves
// before it makes any service, and the container is filled before the first object is taken from
// it.
int main(int argc, char** argv) {
    // The log-in pages' engine gets its drawing context with the first page.
    deferWebGraphics();
    QApplication application(argc, argv);
    // Qt's painting splits large fills and image scalings over this pool, one thread
    // per core, which then idle for half a minute; the window is small enough for one
    // helper.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QApplication::setApplicationName(QStringLiteral("Ombrel"));
    // Closing the window leaves the client running.
    QApplication::setQuitOnLastWindowClosed(false);
    const AppDelegate::Settings settings = startupSettings(application);

    // The name carries the user id, so user 1000 gets "ombrel-client-1000" and two users of one
    // machine can each run a client.
    SingleInstance instance(SingleInstance::nameForCurrentUser());
    // With no client listening this returns false and the start goes on; the wait for a connection
    // is at most one second.
    if (instance.askRunningInstanceToShow()) {
        return 0;
    }

    // Installed before the services are built, and taken away only after the delegate has been
    // released at the end.
    platform::MainQueue::setMain(std::make_shared<ombrel::ui::QtMainQueue>());
    KTKeychainWrapper::setStore(std::make_shared<platform::secrets::LibsecretStore>());
    auto container = std::make_shared<platform::di::Container>();
    platform::di::Container::setDefault(container);
    // Held in a local because two places share this one player: the container, for whoever asks
    // for a `SoundPlayer`, and the notification centre below.
    auto soundPlayer = std::make_shared<ombrel::ui::AudioDeviceSoundPlayer>(
        platform::audio::AudioDeviceSettings{});
    // The explicit type registers the player under its interface; without it the key would be the
    // concrete class.
    container->registerInstance<ombrel::ui::SoundPlayer>(soundPlayer);
    container->registerInstance(
        std::make_shared<ombrel::ui::AudioDevices>(platform::audio::AudioDeviceSettings{}));
    container->registerInstance<platform::urlopener::UrlOpener>(
        std::make_shared<platform::urlopener::DesktopUrlOpener>());
    auto notificationCenter = std::make_shared<ombrel::ui::UserNotificationCenter>(
        std::make_shared<platform::notifications::FreedesktopNotifier>(), soundPlayer);
    container->registerInstance(notificationCenter);
    registerScreenClasses(*container);
    registerConferenceMedia(*container);
    // The core registers after the client's own classes, since a binding made earlier, such as one
    // for the web cookie store, is meant to hold over the core's.
    registerCore(*container);

    AppDelegate::Desktop desktop;
    desktop.reachability = std::make_shared<platform::reachability::SystemReachabilityMonitor>(
        platform::reachability::SystemReachabilityMonitor::makeChangeSource());
    desktop.interfaces = std::make_shared<platform::reachability::SystemNetworkInterfaces>();
    desktop.power = std::make_shared<platform::power::LogindPowerEvents>();
    desktop.notificationCenter = notificationCenter;
    desktop.trayIcon = std::make_shared<SystemTrayIcon>();

    // Taking the controller from the container needs the registrations above to be complete.
    auto connection =
        std::make_shared<ControllerAppConnection>(container->object<ConnectionController>());
    auto appDelegate = std::make_shared<AppDelegate>(container, connection, desktop, settings);
    // The callback holds the delegate weakly: `instance` outlives it, and a strong reference would
    // keep the delegate alive past the reset below. A launch that comes too late finds nothing to
    // lock and is ignored. The result of `listen` is not used, so the client runs on even when it
    // cannot listen.
    instance.listen([weak = std::weak_ptr<AppDelegate>(appDelegate)] {
        if (auto delegate = weak.lock()) {
            delegate->applicationShouldHandleReopen();
        }
    });
    appDelegate->applicationDidFinishLaunching();
    const int result = QApplication::exec();
    // Gives up this function's reference while the application object and the main queue still
    // exist, so that the delegate's teardown can use both.
    appDelegate.reset();
    // Drops the process-wide reference to the Qt queue before `application` is destroyed on
    // return.
    platform::MainQueue::setMain(nullptr);
    return result;
}
