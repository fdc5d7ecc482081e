/*
 * Answers the requests about conversations and scheduled conferences from two maps held in memory.
 * answer() picks the handler by request kind; the handler checks membership or ownership, changes
 * the maps, pushes the change through the outlet where others must learn of it, and returns the
 * response. Beside each map a vector of ids keeps the order of creation, so whatever adds or
 * removes an entry must touch both. Meetings leave the desk through describe(), because the read
 * time in them differs from member to member.
 */
#include "server/MeetingDesk.h"

#include "server/Replier.h"
#include "server/ServerIds.h"
#include "toolkit/KTGUID.h"

#include <algorithm>
#include <chrono>

namespace ombrel::server {

namespace {

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Takes copies so that it can sort them: {a, b} equals {b, a}. Repeated ids would count, so {a, a}
// differs from {a}; create() removes repeats before it compares.
bool sameMembers(std::vector<std::string> left, std::vector<std::string> right) {
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

}  // namespace

MeetingDesk::MeetingDesk(const AccountStore& accounts, DeskOutlet outlet)
    : accounts_(accounts), outlet_(std::move(outlet)) {}

// Has to name the same kinds as the switch in answer(): a kind listed here alone would be claimed
// and then get no answer.
bool MeetingDesk::handles(int kind) {
    using Root = OMRequestRoot;
    return kind == Root::kCreateMeetingRequestFieldNumber ||
           kind == Root::kLoadMeetingsRequestFieldNumber ||
           kind == Root::kLoadMeetingDetailsRequestFieldNumber ||
           kind == Root::kSendChatMessageRequestFieldNumber ||
           kind == Root::kReadMeetingRequestFieldNumber ||
           kind == Root::kScheduleConferenceRequestFieldNumber ||
           kind == Root::kCancelScheduledConferenceRequestFieldNumber;
}

std::optional<OMResponse> MeetingDesk::answer(int kind, const std::string& userId,
                                              std::uint64_t connectionId,
                                              const OMRequest& request) {
    using Root = OMRequestRoot;
    switch (kind) {
        case Root::kCreateMeetingRequestFieldNumber:
            return create(userId, request.GetExtension(Root::create_meeting_request));
        case Root::kLoadMeetingsRequestFieldNumber:
            return load(userId);
        case Root::kLoadMeetingDetailsRequestFieldNumber:
            return details(userId, request.GetExtension(Root::load_meeting_details_request));
        case Root::kSendChatMessageRequestFieldNumber:
            return chat(userId, request.GetExtension(Root::send_chat_message_request));
        case Root::kReadMeetingRequestFieldNumber:
            return read(userId, connectionId, request.GetExtension(Root::read_meeting_request));
        case Root::kScheduleConferenceRequestFieldNumber:
            return schedule(userId, request.GetExtension(Root::schedule_conference_request));
        case Root::kCancelScheduledConferenceRequestFieldNumber:
            return cancel(userId, request.GetExtension(Root::cancel_scheduled_conference_request));
        default:
            return std::nullopt;
    }
}

std::vector<std::string> MeetingDesk::participantsOf(const std::string& meetingId) const {
    auto found = meetings_.find(meetingId);
    return found == meetings_.end() ? std::vector<std::string>{} : found->second.participants;
}

std::optional<MeetingDesk::Meet> MeetingDesk::meetFor(const std::string& userId,
                                                      const std::string& meetId) const {
    auto found = scheduled_.find(meetId);
    if (found == scheduled_.end()) {
        return std::nullopt;
    }
    const OMScheduledConferenceActivity& activity = found->second.activity;
    Meet meet{found->second.ownerId, {}, activity.conference_info().meeting_id()};
    for (const auto& participant : activity.participants()) {
        // Guests invited by mail have no profile and are passed over, so memberIds holds accounts
        // only.
        if (participant.has_profile()) {
            meet.memberIds.push_back(participant.profile().user_id());
        }
    }
    // A user who is neither owner nor guest gets the same result as for an unknown id.
    if (userId != meet.ownerId && !contains(meet.memberIds, userId)) {
        return std::nullopt;
    }
    return meet;
}

std::vector<OMScheduledConferenceActivity> MeetingDesk::scheduledOf(
    const std::string& userId) const {
    std::vector<OMScheduledConferenceActivity> listed;
    for (const std::string& meetId : scheduledOrder_) {
        // at() throws on a missing id, so this relies on schedule() and cancel() keeping the order
        // and the map in step.
        const Scheduled& scheduled = scheduled_.at(meetId);
        // One condition for both roles, so an owner who is also a guest gets the conference listed
        // once.
        if (scheduled.ownerId == userId ||
            std::find(scheduled.guestIds.begin(), scheduled.guestIds.end(), userId) !=
                scheduled.guestIds.end()) {
            listed.push_back(scheduled.activity);
        }
    }
    return listed;
}

std::int32_t MeetingDesk::unreadMeetingsOf(const std::string& userId) const {
    std::int32_t unread = 0;
    for (const auto& [id, meeting] : meetings_) {
        if (!contains(meeting.participants, userId) || meeting.events.empty()) {
            continue;
        }
        auto read = meeting.readUpTo.find(userId);
        // A member who has never read the meeting counts as having read up to 0.
        const std::int64_t upTo = read == meeting.readUpTo.end() ? 0 : read->second;
        // Events are appended as they happen, so comparing the last one is enough. With a last
        // event at 5000, a read time of 4000 counts the meeting and 5000 does not. It counts once
        // however many events are new, and a member's own message counts too, since chat() leaves
        // the sender's read time alone.
        if (meeting.events.back().timestamp() > upTo) {
            ++unread;
        }
    }
    return unread;
}

// Null stands for both an unknown meeting and one the user is not in, so callers answer the two
// alike. The pointer leads into meetings_ and stays valid while the entry exists.
const MeetingDesk::Meeting* MeetingDesk::meetingOf(const std::string& userId,
                                                   const std::string& meetingId) const {
    auto found = meetings_.find(meetingId);
    if (found == meetings_.end() || !contains(found->second.participants, userId)) {
        return nullptr;
    }
    return &found->second;
}

OMShortProfile MeetingDesk::shortProfile(const std::string& userId) const {
    OMShortProfile profile;
    profile.set_user_id(userId);
    // An id without an account still gives a profile, with the id alone.
    if (const Account* account = accounts_.findById(userId)) {
        profile.set_nickname(account->nickname);
        profile.set_firstname(account->firstName);
        profile.set_lastname(account->lastName);
    }
    return profile;
}

OMMeeting MeetingDesk::describe(const std::string& id, const Meeting& meeting,
                                const std::string& userId,
                                std::optional<std::size_t> events) const {
    OMMeeting described;
    described.set_meeting_id(id);
    for (const std::string& participant : meeting.participants) {
        *described.add_participants() = shortProfile(participant);
    }
    // The cap keeps the unsigned subtraction below from wrapping. Of 5 events, a request for 2
    // starts at index 3 and copies 3 and 4; a request for 9 is cut to 5 and starts at 0.
    const std::size_t count =
        std::min(events.value_or(meeting.events.size()), meeting.events.size());
    for (std::size_t at = meeting.events.size() - count; at < meeting.events.size(); ++at) {
        *described.add_meeting_events() = meeting.events[at];
    }
    auto read = meeting.readUpTo.find(userId);
    described.set_read_timestamp(read == meeting.readUpTo.end() ? 0 : read->second);
    return described;
}

OMResponse MeetingDesk::create(const std::string& ownerId, const OMCreateMeetingRequest& request) {
    Meeting meeting;
    meeting.participants.push_back(ownerId);
    for (const std::string& id : request.contact_ids()) {
        // Unknown ids and repeats are skipped without an error, the owner's own id included. If no
        // contact remains, the meeting has the owner as its one member.
        if (accounts_.findById(id) && !contains(meeting.participants, id)) {
            meeting.participants.push_back(id);
        }
    }
    // One conversation per set of members: asking again answers the meeting they have.
    for (const auto& [existing, held] : meetings_) {
        // A meeting found this way keeps its events and read times, and nothing is pushed, as no
        // member has anything new to learn.
        if (sameMembers(held.participants, meeting.participants)) {
            OMResponse again;
            *again.MutableExtension(OMResponseRoot::meeting_created_response)->mutable_meeting() =
                describe(existing, held, ownerId, std::nullopt);
            return again;
        }
    }
    const std::string id = newId();
    // The response and the pushes are built from the local meeting, so they have to come before it
    // is moved into the map.
    OMResponse response;
    *response.MutableExtension(OMResponseRoot::meeting_created_response)->mutable_meeting() =
        describe(id, meeting, ownerId, std::nullopt);

    OMPushUp push;
    auto* added = push.MutableExtension(OMPushUpRoot::meeting_added_or_updated_push_up);
    for (const std::string& participant : meeting.participants) {
        // The owner learns of the meeting from the response; the other members get a push, each
        // with a description made for them.
        if (participant != ownerId) {
            *added->add_meetings() = describe(id, meeting, participant, std::nullopt);
            outlet_.pushToUser(participant, push);
            // Emptied for the next member, or that push would also carry the descriptions made for
            // earlier ones.
            added->clear_meetings();
        }
    }
    meetings_[id] = std::move(meeting);
    meetingOrder_.push_back(id);
    return response;
}

OMResponse MeetingDesk::load(const std::string& userId) const {
    // A summary: each meeting with its last event alone.
    OMResponse response;
    auto* loaded = response.MutableExtension(OMResponseRoot::meetings_loaded_response);
    // Goes by meetingOrder_ because the map would list the meetings sorted by id, not by age.
    for (const std::string& id : meetingOrder_) {
        const Meeting& meeting = meetings_.at(id);
        if (contains(meeting.participants, userId)) {
            *loaded->add_meetings() = describe(id, meeting, userId, 1);
        }
    }
    return response;
}

OMResponse MeetingDesk::details(const std::string& userId,
                                const OMLoadMeetingDetailsRequest& request) const {
    const Meeting* meeting = meetingOf(userId, request.meeting_id());
    if (!meeting) {
        return Replier::notFound("no such meeting");
    }
    // Negative counts become 0 before the cast; otherwise -1 would turn into a huge size and
    // describe() would give all events. A count of 0 gives the meeting without events.
    const auto wanted = static_cast<std::size_t>(std::max(request.nb_meeting_events(), 0));
    OMResponse response;
    *response.MutableExtension(OMResponseRoot::meeting_details_loaded_response)->mutable_meeting() =
        describe(request.meeting_id(), *meeting, userId, wanted);
    return response;
}

OMResponse MeetingDesk::chat(const std::string& userId, const OMSendChatMessageRequest& request) {
    // Looks the meeting up itself because meetingOf() gives a const pointer and an event has to be
    // added.
    auto found = meetings_.find(request.meeting_id());
    if (found == meetings_.end() || !contains(found->second.participants, userId)) {
        return Replier::notFound("no such meeting");
    }
    OMMeetingEvent event;
    event.set_meeting_id(request.meeting_id());
    event.set_meeting_event_id(newId());
    event.set_timestamp(nowMilliseconds());
    event.set_meeting_type(OM_MEETING_EVENT_TYPE_OWN_CHAT_MESSAGE);
    event.set_profile_id(userId);
    OMParam* text = event.add_attributes();
    text->set_key("msg");
    text->set_value(request.message());
    // Stored before the pushes, so the meeting already holds the event when members are told of
    // it.
    found->second.events.push_back(event);

    OMPushUp push;
    *push.MutableExtension(OMPushUpRoot::meeting_event_added_or_updated_push_up)
         ->add_meeting_events() = event;
    // The sender is included: the response is a bare acknowledgement, so the event's id and
    // timestamp reach the sender through this push.
    for (const std::string& participant : found->second.participants) {
        outlet_.pushToUser(participant, push);
    }
    return Replier::ack();
}

OMResponse MeetingDesk::read(const std::string& userId, std::uint64_t connectionId,
                             const OMReadMeetingRequest& request) {
    auto found = meetings_.find(request.meeting_id());
    if (found == meetings_.end() || !contains(found->second.participants, userId)) {
        return Replier::notFound("no such meeting");
    }
    // The client's time is stored as sent, without comparing it to the one before.
    // unreadMeetingsOf() measures the last event against it.
    found->second.readUpTo[userId] = request.timestamp();
    OMPushUp push;
    auto* updated = push.MutableExtension(OMPushUpRoot::meeting_read_timestamp_updated_push_up);
    updated->set_meeting_id(request.meeting_id());
    updated->set_read_timestamp(request.timestamp());
    // The connection that sent the request is left out, as it already knows the time; the push
    // brings the user's other sessions into line.
    outlet_.pushToOtherSessions(userId, connectionId, push);
    return Replier::ack();
}

OMResponse MeetingDesk::schedule(const std::string& ownerId,
                                 const OMScheduleConferenceRequest& request) {
    Scheduled scheduled{ownerId, {}, {}};
    // A reference into `scheduled`, so everything set through it below ends up in the stored
    // entry.
    OMScheduledConferenceActivity& activity = scheduled.activity;
    activity.set_meet_id(KTGUID::random().string());
    OMConferenceInfo* info = activity.mutable_conference_info();
    info->set_conference_title(request.conference_title());
    info->set_conference_description(request.conference_description());
    info->set_meeting_id(request.meeting_id());
    *info->mutable_owner() = shortProfile(ownerId);
    activity.set_next_occurrence_timestamp(request.start_at_timestamp());
    activity.set_recurrence_string(request.recurrence_rule());
    for (const std::string& guest : request.guest_ids()) {
        // Guest ids without an account are left out of both lists. guestIds repeats the ids so
        // that scheduledOf() can match a guest without going through the profiles.
        if (accounts_.findById(guest)) {
            *activity.add_participants()->mutable_profile() = shortProfile(guest);
            scheduled.guestIds.push_back(guest);
        }
    }
    for (const std::string& mail : request.guest_mails()) {
        // Has a mail address and no profile, so it appears in the activity but makes nobody a
        // guest for scheduledOf() or meetFor().
        activity.add_participants()->set_mail(mail);
    }
    OMPushUp push;
    *push.MutableExtension(OMPushUpRoot::scheduled_conference_activity_added_push_up)
         ->add_scheduled_conferences_added() = activity;
    outlet_.pushToUser(ownerId, push);
    // The id is read through `activity`, so this has to happen before `scheduled` is moved from.
    scheduledOrder_.push_back(activity.meet_id());
    // std::move is only a cast: the map copies its key from `activity` before the assignment takes
    // the contents. `activity` must not be read after this line.
    scheduled_[activity.meet_id()] = std::move(scheduled);
    return Replier::ack();
}

OMResponse MeetingDesk::cancel(const std::string& userId,
                               const OMCancelScheduledConferenceRequest& request) {
    auto found = scheduled_.find(request.meet_id());
    // Only the owner may cancel; a guest gets the same answer as for an unknown id.
    if (found == scheduled_.end() || found->second.ownerId != userId) {
        return Replier::notFound("no such scheduled conference");
    }
    scheduled_.erase(found);
    // Removed together with the map entry, or the at() in scheduledOf() would throw on the id left
    // behind.
    std::erase(scheduledOrder_, request.meet_id());
    OMPushUp push;
    push.MutableExtension(OMPushUpRoot::scheduled_conference_activity_deleted_push_up)
        ->add_meet_deleted_ids(request.meet_id());
    // The check above makes `userId` the owner here, the same user schedule() pushes the new
    // activity to.
    outlet_.pushToUser(userId, push);
    return Replier::ack();
}

}  // namespace ombrel::server
