/*
 * Builds the container that sample screens are made from, with quiet versions of the services that
 * reach outside the program: sounds, browser and desktop notifications. makeSampleCore registers
 * these and the session settings first, then the screen classes and the core, and gives the caller
 * a new container on each call.
 */
#include "ViewController/Gallery/SampleCore.h"

#include "ViewController/ScreenClasses.h"
#include "ViewController/Shell/UserNotificationCenter.h"
#include "ViewController/Sound/SoundPlayer.h"
#include "core/connection/sessions/SessionSettings.h"
#include "core/startup/CoreRegistration.h"
#include "platform/notifications/Notifier.h"
#include "platform/urlopener/UrlOpener.h"

#include <string>

namespace ombrel::ui {
namespace {

class SilentSoundPlayer final : public SoundPlayer {
  public:
    // Null for every name, so whoever asks for a sound has to allow for none.
    std::shared_ptr<Sound> soundNamed(const QString& /*name*/) override { return nullptr; }
};

class NoUrlOpener final : public platform::urlopener::UrlOpener {
  public:
    bool open(const std::string& /*address*/) override { return false; }
};

class NoDesktopNotifications final : public platform::notifications::Notifier {
  public:
    // The handlers are dropped, so nothing is ever reported back through them.
    void setHandlers(Handlers /*handlers*/) override {}
    NotificationId deliver(
        const platform::notifications::UserNotification& /*notification*/) override {
        // Every delivery gets the same id, which does no harm here because remove ignores it.
        return 0;
    }
    void remove(NotificationId /*id*/) override {}
};

}  // namespace

std::shared_ptr<platform::di::Container> makeSampleCore() {
    auto core = std::make_shared<platform::di::Container>();
    SessionSettings nowhere;
    nowhere.defaultHostPort = 1;
    core->registerInstance<SessionSettings>(std::make_shared<SessionSettings>(nowhere));
    auto sounds = std::make_shared<SilentSoundPlayer>();
    core->registerInstance<SoundPlayer>(sounds);
    // The notification center gets the same silent player that is registered for the screens.
    core->registerInstance(std::make_shared<UserNotificationCenter>(
        std::make_shared<NoDesktopNotifications>(), sounds));
    core->registerInstance<platform::urlopener::UrlOpener>(std::make_shared<NoUrlOpener>());
    registerScreenClasses(*core);
    registerCore(*core);
    return core;
}

}  // namespace ombrel::ui
