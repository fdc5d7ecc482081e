#pragma once

#include "ViewController/Sound/SoundPlayer.h"
#include "platform/notifications/Notifier.h"

#include <QString>

#include <memory>
#include <vector>

namespace ombrel::ui {

// What the notification centre tells the application about.
class UserNotificationCenterDelegate {
  public:
    using NotificationId = platform::notifications::Notifier::NotificationId;
    virtual ~UserNotificationCenterDelegate() = default;
    virtual void didActivateNotification(NotificationId id,
                                         platform::notifications::ActivationType type) = 0;
    virtual void didDeliverNotification(NotificationId id) = 0;
    // The notification left the delivered list (closed by the user, the server or us).
    virtual void didDismissNotification(NotificationId id) = 0;
};

// The default notification centre of the screens: plays a notification's sound
// through the sound player, shows it through the desktop's notifications, and keeps
// the delivered list. The lists of the home screen deliver through it; the
// application is its delegate. Main thread only.
class UserNotificationCenter {
  public:
    using NotificationId = platform::notifications::Notifier::NotificationId;

    UserNotificationCenter(std::shared_ptr<platform::notifications::Notifier> notifier,
                           std::shared_ptr<SoundPlayer> soundPlayer);

    // Not kept alive by the centre.
    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate);

    // The notification's id; 0 when the desktop could not show it (its sound still plays).
    NotificationId deliverNotification(const platform::notifications::UserNotification& content,
                                       const QString& soundName);
    void removeDeliveredNotification(NotificationId id);
    const std::vector<NotificationId>& deliveredNotifications() const { return delivered_; }

  private:
    void activated(NotificationId id, platform::notifications::ActivationType type);
    void closed(NotificationId id);

    std::shared_ptr<platform::notifications::Notifier> notifier_;
    std::shared_ptr<SoundPlayer> soundPlayer_;
    std::weak_ptr<UserNotificationCenterDelegate> delegate_;
    std::vector<NotificationId> delivered_;
    // The sound of the last notification, kept while it plays.
    std::shared_ptr<Sound> sound_;
};

}  // namespace ombrel::ui
