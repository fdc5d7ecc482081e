#pragma once

// Requests of conferences, invitations, the dial-in number, the demonstration
// conference and whispers. User ids in lists are GUIDs in their text form.

#include "Media/sdp/SdpMessage.h"
#include "core/requests/RequestRecord.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ActiveConferenceActivity;
class Conference;
class ConferenceUser;
class DemoConference;
class Invitation;
class WhisperInvitation;
struct ConferenceResult;
struct PstnPhoneNumberResult;

// Creates a meeting with the guests, a conference for it, joins and invites; a
// ConferenceResult.
OMBREL_REQUEST(CreateConferenceRequest, TwoWay, ConferenceResult) {
    std::vector<std::string> guests;
};

// Starts a conference at once with members and e-mail guests; a ConferenceResult.
OMBREL_REQUEST(CreateMeetNowRequest, TwoWay, ConferenceResult) {
    std::vector<std::string> guestIds;
    std::vector<std::string> guestMails;
    std::string message;
};

// Starts the conference of a scheduled meet and joins it; a ConferenceResult.
OMBREL_REQUEST(CreateConferenceFromMeetRequest, TwoWay, ConferenceResult) {
    std::string meetId;
};

// Schedules a conference.
OMBREL_REQUEST(CreateScheduledRequest, OneWay) {
    std::vector<std::string> contacts;
    std::vector<std::string> emails;
    std::string title;
    std::string description;
    std::int64_t duration = 0;   // milliseconds
    std::string recurrenceRule;  // iCalendar RRULE text, empty for none
    std::int64_t startTime = 0;  // milliseconds since 1970 UTC
};

// Cancels a scheduled conference.
OMBREL_REQUEST(CancelScheduledConferenceRequest, OneWay) {
    std::string meetId;
};

// Joins a conference with the local media offer, on its media session; a
// ConferenceResult.
OMBREL_REQUEST(JoinConferenceRequest, TwoWay, ConferenceResult) {
    std::shared_ptr<Conference> conference;
};

// Accepts an invitation by joining its conference; a ConferenceResult.
OMBREL_REQUEST(AcceptInvitationRequest, TwoWay, ConferenceResult) {
    std::shared_ptr<Invitation> invitation;
};

// Puts an invitation off until later.
OMBREL_REQUEST(LaterInvitationRequest, OneWay) {
    std::shared_ptr<Invitation> invitation;
};

// Declines an invitation.
OMBREL_REQUEST(DeclineInvitationRequest, OneWay) {
    std::shared_ptr<Invitation> invitation;
};

// Leaves the active conference and joins another live one; a ConferenceResult.
OMBREL_REQUEST(SwitchToConferenceRequest, TwoWay, ConferenceResult) {
    std::shared_ptr<ActiveConferenceActivity> conferenceActivity;
};

// Leaves the conference whose audio session runs, if any.
OMBREL_REQUEST(LeaveActiveConferenceRequest, OneWay){};

// Leaves a conference. The media stop in every case; the conference server is told
// only when `disconnectSession`.
OMBREL_REQUEST(LeaveConferenceRequest, OneWay) {
    bool disconnectSession = true;
    std::shared_ptr<Conference> conference;
};

// Invites members into a running conference.
OMBREL_REQUEST(InviteUserRequest, OneWay) {
    std::shared_ptr<Conference> conference;
    std::vector<std::string> guests;
};

// Hands the offers for the participants already on the air to the conference server.
OMBREL_REQUEST(CreateConferenceOffersRequest, OneWay) {
    std::shared_ptr<Conference> conference;
    std::map<std::string, SdpMessage> offers;  // by user id
};

// Hands the answer to one participant's offer to the conference server.
OMBREL_REQUEST(CreateConferenceAnswerRequest, OneWay) {
    std::shared_ptr<Conference> conference;
    std::optional<KTGUID> toUserId;
    SdpMessage answer;
};

// The children of a node of the dial-in number tree; a PstnPhoneNumberResult.
OMBREL_REQUEST(SearchPstnPhoneNumberRequest, TwoWay, PstnPhoneNumberResult) {
    std::string nodeId;
    std::int32_t level = 0;
};

// Creates the demonstration conference and joins it; a ConferenceResult.
OMBREL_REQUEST(CreateDemoConferenceRequest, TwoWay, ConferenceResult){};

// Joins the demonstration conference at that host and port; a ConferenceResult.
OMBREL_REQUEST(JoinDemoConferenceRequest, TwoWay, ConferenceResult) {
    std::string serverHost;
    std::int64_t serverPort = 0;
    std::shared_ptr<DemoConference> conference;
};

// Leaves the demonstration conference.
OMBREL_REQUEST(LeaveDemoConferenceRequest, OneWay) {
    std::shared_ptr<DemoConference> conference;
};

// The offers of the demonstration conference.
OMBREL_REQUEST(CreateDemoConferenceOffersRequest, OneWay) {
    std::shared_ptr<Conference> conference;
    std::map<std::string, SdpMessage> offers;  // by user id
};

// No path of the client makes it; its handler refuses to run.
OMBREL_REQUEST(ReconnectConferenceRequest, TwoWay) {
    std::optional<KTGUID> conferenceId;
};

// No path of the client makes it; its handler answers no result.
OMBREL_REQUEST(RejoinConferenceRequest, TwoWay){};

// Invites a participant into a whisper.
OMBREL_REQUEST(InviteWhisperRequest, OneWay) {
    std::shared_ptr<Conference> conference;
    std::shared_ptr<ConferenceUser> guest;
};

// Accepts a whisper invitation.
OMBREL_REQUEST(AcceptWhisperRequest, OneWay) {
    std::shared_ptr<WhisperInvitation> whisper;
};

// Declines a whisper invitation.
OMBREL_REQUEST(DeclineWhisperRequest, OneWay) {
    std::shared_ptr<WhisperInvitation> whisper;
};

// Ends the whisper with a participant.
OMBREL_REQUEST(LeaveWhisperRequest, OneWay) {
    std::shared_ptr<Conference> conference;
    std::shared_ptr<ConferenceUser> user;
};
