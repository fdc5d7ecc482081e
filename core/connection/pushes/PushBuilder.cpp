/*
 * Each method packs a conference id into its own payload message and hands it to
 * MessageExtensions::buildPushDown() with the extension it travels under, which yields the
 * OMPushDown envelope; nothing is sent here.
 */
#include "core/connection/pushes/PushBuilder.h"

#include "core/connection/client/MessageExtensions.h"
#include "pushes/PushDown.pb.h"

std::shared_ptr<const OMPushDown> PushBuilder::conferenceJoined(const KTGUID& conferenceId) {
    auto payload = OMConferenceJoinedPushDown::builder()
                       .setConferenceId(KTGUID::dataWithGUID(conferenceId))
                       .build();
    return MessageExtensions::buildPushDown(OMPushDownRoot::conferenceJoinedPushDown(), *payload);
}

// Differs from conferenceJoined() in both payload type and extension, which must match each other.
std::shared_ptr<const OMPushDown> PushBuilder::conferenceDeclined(const KTGUID& conferenceId) {
    auto payload = OMConferenceDeclinedPushDown::builder()
                       .setConferenceId(KTGUID::dataWithGUID(conferenceId))
                       .build();
    return MessageExtensions::buildPushDown(OMPushDownRoot::conferenceDeclinedPushDown(), *payload);
}
