/*
 * Joins the notifier, the sound player and the delegate around one list of delivered ids.
 * Delivering plays the sound, shows the notification and lists its id; the notifier's handlers
 * later report activation and closing, which pass on to the delegate if it still exists.
 */
#include "ViewController/Shell/UserNotificationCenter.h"

#include <algorithm>

namespace ombrel::ui {

UserNotificationCenter::UserNotificationCenter(
    std::shared_ptr<platform::notifications::Notifier> notifier,
    std::shared_ptr<SoundPlayer> soundPlayer)
    : notifier_(std::move(notifier)), soundPlayer_(std::move(soundPlayer)) {
    // The centre lives as long as the process; the handlers never outlive it.
    notifier_->setHandlers({[this](NotificationId id, auto type) { activated(id, type); },
                            [this](NotificationId id) { closed(id); }});
}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
    delegate_ = std::move(delegate);
}

UserNotificationCenter::NotificationId UserNotificationCenter::deliverNotification(
    const platform::notifications::UserNotification& content, const QString& soundName) {
    if (soundPlayer_ && !soundName.isEmpty()) {
        sound_ = soundPlayer_->soundNamed(soundName);
        if (sound_) {
            sound_->play();
        }
    }
    const NotificationId id = notifier_->deliver(content);
    if (id == 0) {
        return 0;
    }
    // Listed before the delegate is told, so a delegate that reads the list finds the new id in
    // it.
    delivered_.push_back(id);
    if (auto delegate = delegate_.lock()) {
        delegate->didDeliverNotification(id);
    }
    return id;
}

void UserNotificationCenter::removeDeliveredNotification(NotificationId id) {
    // The list is left alone here; the id goes when the notifier reports the closing to closed().
    notifier_->remove(id);
}

void UserNotificationCenter::activated(NotificationId id,
                                       platform::notifications::ActivationType type) {
    if (auto delegate = delegate_.lock()) {
        delegate->didActivateNotification(id, type);
    }
}

void UserNotificationCenter::closed(NotificationId id) {
    const auto found = std::find(delivered_.begin(), delivered_.end(), id);
    // An id that is not listed, such as one closed twice, is ignored, so the delegate hears of one
    // dismissal per listed id.
    if (found == delivered_.end()) {
        return;
    }
    delivered_.erase(found);
    if (auto delegate = delegate_.lock()) {
        delegate->didDismissNotification(id);
    }
}

}  // namespace ombrel::ui
