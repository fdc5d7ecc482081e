#pragma once

#include "envelope/ClientCommon.pb.h"
#include "pushes/PushUp.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"
#include "server/DeskOutlet.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::server {

// The meetings of the session protocol: persistent conversations of some members,
// each with its events (the chat messages, as events of type 11 with the text
// under "msg") and, per member, the time up to which that member has read it; and
// the scheduled conferences, kept as scheduled activities of their owner. All on
// the server's thread.
class MeetingDesk {
  public:
    MeetingDesk(const AccountStore& accounts, DeskOutlet outlet);

    static bool handles(int kind);

    // The answer to a request of the desk's kinds from the logged-in `userId` on
    // the connection `connectionId`; none for every other kind.
    std::optional<OMResponse> answer(int kind, const std::string& userId,
                                     std::uint64_t connectionId, const OMRequest& request);

    // The members of a meeting; none for an unknown one.
    std::vector<std::string> participantsOf(const std::string& meetingId) const;
    // The scheduled conferences `userId` owns, in the order scheduled.
    std::vector<OMScheduledConferenceActivity> scheduledOf(const std::string& userId) const;
    // Who a scheduled conference brings together: its owner and its member guests,
    // and the meeting it belongs to.
    struct Meet {
        std::string ownerId;
        std::vector<std::string> memberIds;
        std::string meetingId;
    };
    // The scheduled conference `meetId` as `userId` may start it: its owner or one of
    // its member guests; none otherwise.
    std::optional<Meet> meetFor(const std::string& userId, const std::string& meetId) const;
    // The meetings of `userId` with an event newer than the member's read time.
    std::int32_t unreadMeetingsOf(const std::string& userId) const;

  private:
    struct Meeting {
        std::vector<std::string> participants;
        std::vector<OMMeetingEvent> events;            // oldest first
        std::map<std::string, std::int64_t> readUpTo;  // member -> milliseconds
    };
    struct Scheduled {
        std::string ownerId;
        OMScheduledConferenceActivity activity;
        // The members invited, who list it as the owner does.
        std::vector<std::string> guestIds;
    };

    OMResponse create(const std::string& ownerId, const OMCreateMeetingRequest& request);
    OMResponse load(const std::string& userId) const;
    OMResponse details(const std::string& userId, const OMLoadMeetingDetailsRequest& request) const;
    OMResponse chat(const std::string& userId, const OMSendChatMessageRequest& request);
    OMResponse read(const std::string& userId, std::uint64_t connectionId,
                    const OMReadMeetingRequest& request);
    OMResponse schedule(const std::string& ownerId, const OMScheduleConferenceRequest& request);
    OMResponse cancel(const std::string& userId, const OMCancelScheduledConferenceRequest& request);

    // The meeting as `userId` sees it: the last `events` of it (all for none).
    OMMeeting describe(const std::string& id, const Meeting& meeting, const std::string& userId,
                       std::optional<std::size_t> events) const;
    OMShortProfile shortProfile(const std::string& userId) const;
    const Meeting* meetingOf(const std::string& userId, const std::string& meetingId) const;

    const AccountStore& accounts_;
    DeskOutlet outlet_;
    std::map<std::string, Meeting> meetings_;     // by the 16 wire bytes of the id
    std::vector<std::string> meetingOrder_;       // ids, oldest first
    std::map<std::string, Scheduled> scheduled_;  // by meet id
    std::vector<std::string> scheduledOrder_;
};

}  // namespace ombrel::server
