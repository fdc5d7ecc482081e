#pragma once

#include "core/managers/FlushingManager.h"
#include "core/model/Meeting.h"
#include "core/repositories/MeetingRepository.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.om.h"

#include <memory>

// Keeps the cached meetings current with the server's meeting pushes: new and
// changed meetings, their new events (chat messages among them) and the read
// times set in the user's other sessions; empties the cache when the main
// connection closes. Screens observe the repository and the meetings themselves.
class MeetingManager final : public FlushingManager {
  public:
    static void declareInjections(platform::di::Injections<MeetingManager>& in) {
        in.inherit<BaseManager>();
        in.property("meetingRepository", &MeetingManager::meetingRepository);
        in.factory("meetingFactory", &MeetingManager::meetingFactory);
    }

    // A cached meeting takes the participants, read date and conference; another
    // is added.
    void handleOMMeetingAddedOrUpdatedPushUp(const OMMeetingAddedOrUpdatedPushUp& push);
    // An event of a cached meeting is updated or appended; others are dropped.
    void handleOMMeetingEventAddedOrUpdatedPushUp(const OMMeetingEventAddedOrUpdatedPushUp& push);
    void handleOMMeetingReadTimestampUpdatedPushUp(const OMMeetingReadTimestampUpdatedPushUp& push);

    std::shared_ptr<MeetingRepository> meetingRepository;
    platform::di::Factory<Meeting> meetingFactory;

  protected:
    void declarePushHandlers() override;
    std::vector<std::shared_ptr<KTCacheConnector>> flushedRepositories() const override {
        return {meetingRepository};
    }

  private:
    std::shared_ptr<Meeting> cachedMeeting(const std::string& wireId);
};

// The manager of the chat-message pushes, which change nothing: chat reaches the
// client as meeting events. The aggregator does not make it, so it never exists
// in a running client.
class ChatManager final : public FlushingManager {
  public:
    static void declareInjections(platform::di::Injections<ChatManager>& in) {
        in.inherit<BaseManager>();
    }

    void handleOMOwnChatMessageSentPushUp(const OMOwnChatMessageSentPushUp& push);
    void handleOMChatMessageReceivedPushUp(const OMChatMessageReceivedPushUp& push);

  protected:
    void declarePushHandlers() override;
    std::vector<std::shared_ptr<KTCacheConnector>> flushedRepositories() const override {
        return {};
    }
};
