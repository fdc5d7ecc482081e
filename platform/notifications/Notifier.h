#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::notifications {

// A notification as the screens deliver it. Texts are plain text: outside text
// (a nickname) is never read as markup.
struct UserNotification {
    std::string title;
    std::string subtitle;
    std::string informativeText;
    // Shown as the notification's one button when not empty.
    std::string actionButtonTitle;
};

// How a notification was activated, with the numbers the shell acts on.
enum class ActivationType : int {
    ContentsClicked = 1,
    ActionButtonClicked = 2,
};

// The desktop's notifications. The shell delivers and removes through it and hears
// activations and closes; tests drive a fake, or the real adapter against a test
// notification service.
class Notifier {
  public:
    using NotificationId = std::uint32_t;
    struct Handlers {
        std::function<void(NotificationId, ActivationType)> activated;
        std::function<void(NotificationId)> closed;
    };

    virtual ~Notifier() = default;
    // The handlers run on the main thread.
    virtual void setHandlers(Handlers handlers) = 0;
    // The notification's id; 0 when it could not be shown.
    virtual NotificationId deliver(const UserNotification& notification) = 0;
    virtual void remove(NotificationId id) = 0;
};

// `text` with the characters of markup written as entities, for a notification
// server that reads markup in the body.
std::string escapeMarkup(const std::string& text);

}  // namespace platform::notifications
