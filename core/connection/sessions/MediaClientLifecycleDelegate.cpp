/*
 * Records a conference's connection under its role before it opens, and on either kind of close
 * removes that role and publishes an event carrying the conference id and the error, if there is
 * one.
 */
#include "core/connection/sessions/MediaClientLifecycleDelegate.h"

#include "core/connection/events/MediaConnectionClosedMonitorEvent.h"

MediaClientLifecycleDelegate::MediaClientLifecycleDelegate(
    std::string conferenceId, std::shared_ptr<KTEventBus> eventBus,
    std::shared_ptr<ConnectionRoleRegistry> connectionRoles)
    : conferenceId_(std::move(conferenceId)),
      eventBus_(std::move(eventBus)),
      role_(std::move(connectionRoles)) {}

void MediaClientLifecycleDelegate::clientWillOpenConnection(std::uint64_t connectionId) {
    // The key is a GUID's text, made by the conference manager from the server's id.
    if (std::optional<KTGUID> conference = KTGUID::guidRef(conferenceId_)) {
        // A key that doesn't parse as a GUID leaves the connection unrecorded; it still opens, and
        // its close is still published.
        role_.recordConference(connectionId, *conference);
    }
}

void MediaClientLifecycleDelegate::clientDidCloseConnection() {
    publishClosed(std::nullopt);
}

void MediaClientLifecycleDelegate::clientDidCloseOnError(const platform::Error& error) {
    publishClosed(error);
}

// The role goes before the event is published, so a follower that looks the connection up no
// longer finds it.
void MediaClientLifecycleDelegate::publishClosed(std::optional<platform::Error> error) {
    role_.forget();
    eventBus_->publishEvent(
        std::make_shared<const MediaConnectionClosedMonitorEvent>(conferenceId_, std::move(error)));
}
