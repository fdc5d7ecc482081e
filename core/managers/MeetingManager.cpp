/*
 * Applies meeting pushes to the cached meetings, with cachedMeeting as the shared way from a wire
 * id to the cached object. A meeting push may add to the cache, while the event and read-time
 * pushes change only meetings already there. ChatManager declares handlers for the chat pushes
 * too, but their bodies are empty.
 */
#include "core/managers/MeetingManager.h"

#include "platform/log/Log.h"

#include <chrono>

namespace {

constexpr std::string_view kLogTag = "MeetingManager";

}  // namespace

void MeetingManager::declarePushHandlers() {
    handles(&MeetingManager::handleOMMeetingAddedOrUpdatedPushUp);
    handles(&MeetingManager::handleOMMeetingEventAddedOrUpdatedPushUp);
    handles(&MeetingManager::handleOMMeetingReadTimestampUpdatedPushUp);
}

std::shared_ptr<Meeting> MeetingManager::cachedMeeting(const std::string& wireId) {
    const OptionalGuid id = guidFromWire(wireId);
    return id ? meetingRepository->meetingWithId(id->string()) : nullptr;
}

void MeetingManager::handleOMMeetingAddedOrUpdatedPushUp(
    const OMMeetingAddedOrUpdatedPushUp& push) {
    for (const OMMeeting& message : push.meetingsList()) {
        // cachedMeeting gives null for an unusable id as well as for an unknown meeting. The id is
        // tested first because an entry with an unusable id would otherwise reach the branch that
        // adds a meeting.
        if (!guidFromWire(message.meetingId())) {
            continue;
        }
        if (auto meeting = cachedMeeting(message.meetingId())) {
            meeting->updateInformationsWithProtocolMeeting(message);
        } else {
            meetingRepository->addObject(
                Meeting::meetingWithProtocolMeeting(message, meetingFactory()));
        }
    }
}

void MeetingManager::handleOMMeetingEventAddedOrUpdatedPushUp(
    const OMMeetingEventAddedOrUpdatedPushUp& push) {
    for (const OMMeetingEvent& event : push.meetingEventsList()) {
        if (auto meeting = cachedMeeting(event.meetingId())) {
            meeting->updateWithProtocolMeetingEvent(event);
        }
    }
}

void MeetingManager::handleOMMeetingReadTimestampUpdatedPushUp(
    const OMMeetingReadTimestampUpdatedPushUp& push) {
    auto meeting = cachedMeeting(push.meetingId());
    if (!meeting) {
        return;
    }
    // The push carries milliseconds and the log shows seconds; dividing as double keeps the
    // fraction, so 1500 is logged as 1.5. The date below is made from the undivided value.
    platform::log::debug(
        kLogTag,
        "push read date : " + std::to_string(static_cast<double>(push.readTimestamp()) / 1000.0));
    meeting->setLastReadDate(Event::dateFromMilliseconds(push.readTimestamp()));
}

void ChatManager::declarePushHandlers() {
    handles(&ChatManager::handleOMOwnChatMessageSentPushUp);
    handles(&ChatManager::handleOMChatMessageReceivedPushUp);
}

void ChatManager::handleOMOwnChatMessageSentPushUp(const OMOwnChatMessageSentPushUp& /*push*/) {}

void ChatManager::handleOMChatMessageReceivedPushUp(const OMChatMessageReceivedPushUp& /*push*/) {}
