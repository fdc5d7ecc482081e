#include "core/connection/sessions/MediaClientLifecycleDelegate.h"

#include "core/connection/events/MediaConnectionClosedMonitorEvent.h"

MediaClientLifecycleDelegate::MediaClientLifecycleDelegate(std::string conferenceId,
                                                           std::shared_ptr<KTEventBus> eventBus)
    : conferenceId_(std::move(conferenceId)), eventBus_(std::move(eventBus)) {}

void MediaClientLifecycleDelegate::clientDidCloseConnection() {
    publishClosed(std::nullopt);
}

void MediaClientLifecycleDelegate::clientDidCloseOnError(const platform::Error& error) {
    publishClosed(error);
}

void MediaClientLifecycleDelegate::publishClosed(std::optional<platform::Error> error) {
    eventBus_->publishEvent(
        std::make_shared<const MediaConnectionClosedMonitorEvent>(conferenceId_, std::move(error)));
}
