/*
 * Builds the messages a client sends to its server, from log-in through contacts and conferences
 * to meetings. Plain values go in and a shared pointer to a const message comes out, so callers
 * can queue or share it but not alter it. Ids are taken while building, so they follow build
 * order, not send order. Address-book and invitation requests take two steps: helpers make bare
 * parts, which the caller gathers in a vector for the wrapping method. Where 64-bit numbers are
 * cut to 32 bits, 4294967297 goes out as 1.
 */
#pragma once

#include "core/connection/requests/TimerServicing.h"
#include "envelope/ClientCommon.pb.h"
#include "requests/Request.pb.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Turns plain values into the protocol requests the client sends, each wrapped in
// an OMRequest with the next message id (taken at the call, also when the request
// is never sent). Identifiers are given in their 16-byte wire form. Every field a
// method names is written, an empty value included; the constants the client
// always sends (its device type, page sizes) are set here. Stateless; any thread.
class RequestBuilder {
  public:
    // The value by which the client names its own kind of device.
    static constexpr std::int32_t kDeviceType = 4;
    // Meetings and meeting events have equal page sizes but separate constants, so one can change
    // without the other. No load method takes a page size; searchContacts alone lets its caller
    // choose page and length.
    static constexpr std::int32_t kMeetingsPageSize = 42;
    static constexpr std::int32_t kMeetingEventsPageSize = 42;
    static constexpr std::int32_t kEventsPageSize = 20;

    using Request = std::shared_ptr<const OMRequest>;
    using Bytes = std::string;
    using Texts = std::vector<std::string>;
    using Candidates = std::vector<std::shared_ptr<const OMConferenceSessionCandidate>>;

    // Log-in and session. `password` is the SHA-1 digest the caller made.
    static Request login(const std::string& login, const Bytes& password,
                         const std::string& pushToken, const std::string& deviceIdentifier,
                         const std::string& locale, const std::string& timezone);
    // The session token stands in for login and password; the last four arguments match those of
    // login, in the same order. Bytes and text are both std::string, so swapping token and
    // pushToken still compiles.
    static Request loginWithSessionToken(const Bytes& token, const std::string& pushToken,
                                         const std::string& deviceIdentifier,
                                         const std::string& locale, const std::string& timezone);
    // Takes no access token and no password: the network is given by number, and a token travels
    // in its own request, sendExternalAccessToken.
    static Request externalLoginOnNetwork(std::int32_t externalNetwork,
                                          const std::string& pushToken,
                                          const std::string& deviceIdentifier,
                                          const std::string& locale, const std::string& timezone);
    // Stamped with the current time on the server's clock: the caller passes the
    // TimerServicing of its container, looked up at each call.
    static Request updatePresence(std::int32_t presenceStatus, TimerServicing& serverClock);
    static Request checkProtocolVersion();
    // The device token is Bytes here, while the log-in methods take pushToken as text. Build Bytes
    // values with an explicit length: from a plain char pointer, a value whose third byte is zero
    // would be cut to two bytes.
    static Request refreshBackgroundSessionForToken(const Bytes& deviceToken);
    // Of the three background session methods, this is the one that carries a badge number;
    // refresh and exit take just the token.
    static Request enterBackgroundSessionForToken(const Bytes& deviceToken, std::int32_t badge);
    static Request exitBackgroundSessionForToken(const Bytes& deviceToken);
    static Request sendExternalAccessToken(const std::string& accessToken,
                                           const std::string& redirectUri);

    // Account.
    static Request createAccount(const std::string& mail, const Bytes& password,
                                 const std::string& firstname, const std::string& lastname,
                                 const std::string& nickname, const std::string& country,
                                 const std::string& city, const std::string& company,
                                 const std::string& jobTitle, const std::string& locale,
                                 const std::string& timezone);
    static Request checkMail(const std::string& mail);
    // Old comes first, then new. Both have the same type, so the compiler won't notice if they are
    // swapped.
    static Request changePassword(const Bytes& oldPassword, const Bytes& newPassword);
    static Request resetPassword(const std::string& login);
    static Request resendActivationMail(const std::string& login);
    static Request loadReferralProgram();

    // Profiles, e-mail addresses and phones.
    static Request loadOwnProfile();
    static Request loadProfile(const Bytes& contactId);
    // Asks for many profiles in one message. For 30 contacts this takes one message id, where
    // calling loadProfile in a loop takes 30.
    static Request loadProfiles(const std::vector<Bytes>& contactIds);
    // All nine values are written, and there is no way to mark one as unchanged. To change just
    // the city, pass the present values of the other eight; an empty string goes out as an empty
    // value.
    static Request updateProfile(const std::string& nickname, const std::string& firstName,
                                 const std::string& lastname, const std::string& status,
                                 const Bytes& photoId, const std::string& country,
                                 const std::string& city, const std::string& company,
                                 const std::string& jobTitle);
    // Covers fewer fields than updateProfile: no first or last name, status or photo. The five it
    // has follow the same rule, so fill in the ones that should stay as they are.
    static Request updateContactProfileForId(const Bytes& contactId, const std::string& nickname,
                                             const std::string& country, const std::string& city,
                                             const std::string& company,
                                             const std::string& jobTitle);
    static Request loadAvatar(const Bytes& photoId);
    // Takes the picture's own bytes, where loadAvatar takes the id of a picture. Both are Bytes,
    // so an id passed here by mistake would compile and be sent as the image.
    static Request updateAvatar(const Bytes& photo);
    // The country code is a separate argument here. The other phone methods want one E.164 string,
    // which already includes the country prefix.
    static Request addPhone(const std::string& phoneNumber, const std::string& countryCode);
    static Request removePhone(const std::string& e164PhoneNumber);
    // The code is text so that leading zeros survive: "0042" held as a number would become 42.
    static Request validatePhone(const std::string& e164PhoneNumber,
                                 const std::string& validationCode);
    static Request resendValidationSms(const std::string& e164PhoneNumber);
    static Request setPhoneAsDefault(const std::string& e164PhoneNumber);
    static Request addEmail(const std::string& email);
    static Request removeEmail(const std::string& email);
    static Request resendValidationEmail(const std::string& email);
    static Request setEmailAsDefault(const std::string& email);

    // Contacts and groups.
    static Request loadContacts();
    static Request loadGroups();
    static Request loadContactEvents();
    static Request loadFavorites();
    static Request searchByMail(const std::string& mail);
    // The page and its length keep their low 32 bits.
    static Request searchContacts(const std::string& fullname, std::int64_t page,
                                  std::int64_t length);
    static Request subscribeContact(const Bytes& contactId);
    static Request declineContact(const Bytes& contactId);
    static Request removeContact(const Bytes& contactId);
    static Request acceptContact(const Bytes& contactId);
    static Request addGroup(const std::string& groupName);
    static Request removeGroup(const Bytes& groupId);
    static Request modifyGroup(const Bytes& groupId, const std::string& newName);
    // Names the new group but not the old one, so the caller need not know where the contact was
    // before.
    static Request changeContactGroup(const Bytes& contactId, const Bytes& newGroupId,
                                      std::int32_t type);
    static Request removeExternalContactSubscriptionWithContactId(const Bytes& contactId,
                                                                  const std::string& nickName);
    static Request setSocialNetworkAccountAccessTokenRequest(const std::string& socialNetworkCode,
                                                             const std::string& accessToken);
    static Request externalContactSync(std::int32_t externalNetwork);
    static Request externalNetworkShare(std::int32_t externalNetwork);
    // The entries come from addressBookContactWithEmails, which has no country code of its own;
    // the one given here is sent once for the whole list.
    static Request addressBookContactSync(
        const std::vector<std::shared_ptr<const OMExternalContact>>& contacts,
        const std::string& countryCode);
    // Pieces of the lists above, not wrapped.
    static std::shared_ptr<const OMExternalContact> addressBookContactWithEmails(
        const Texts& emails, const std::string& nickName, const std::string& contactId,
        const Texts& phoneNumbers);
    // The contactId of these helpers is text, not the 16-byte wire form used by the contact
    // methods. A piece has no OMRequest around it, so making one uses up no message id.
    static std::shared_ptr<const OMInvitationEmailInfo> emailInvitationWithEmail(
        const std::string& email, const std::string& contactId, const std::string& nickname);
    static std::shared_ptr<const OMInvitationSmsInfo> smsInvitationWithPhone(
        const std::string& phone, const std::string& contactId, const std::string& nickname);
    // One custom text goes with the whole list, so invitations with different wording need
    // separate requests. The SMS counterpart takes a country code instead and has no custom text.
    static Request sendMailInvitationsWithEmails(
        const std::vector<std::shared_ptr<const OMInvitationEmailInfo>>& invitations,
        const std::string& customText);
    static Request sendSmsInvitationWithPhones(
        const std::vector<std::shared_ptr<const OMInvitationSmsInfo>>& invitations,
        const std::string& countryCode);

    // Activities, events, badges.
    static Request loadActivities();
    static Request clearActivities(std::int64_t timestamp);
    static Request getBadgeCounter(const std::vector<std::int32_t>& badgeCounterTypes);
    // Takes a single badge type, while getBadgeCounter accepts a list. Clearing three types
    // therefore means three requests with three message ids.
    static Request clearEvents(std::int64_t timestamp, std::int32_t badgeType);
    // `timestamp` in milliseconds, truncated toward zero.
    static Request loadEventsAfterEventId(const Bytes& lastEventId, double timestamp);
    static Request readEvents(const std::vector<Bytes>& eventIds);

    // Conferences.
    static Request createConferenceForMeetingId(const Bytes& meetingId);
    // Guests come in two lists, ids in wire form and mail addresses as text; keep each kind in its
    // own list.
    static Request meetNowWithGuestsWithIds(const std::vector<Bytes>& guestIds, const Texts& mails,
                                            const Bytes& meetingId, const std::string& message);
    // A meetId is text and a meetingId is 16 bytes. They are not interchangeable, yet the compiler
    // accepts either; scheduleConferenceWithContacts takes both, with meetId first.
    static Request createConferenceFromMeetId(const std::string& meetId);
    static Request cancelScheduledConferenceWithMeetId(const std::string& meetId);
    // `duration` keeps its low 32 bits.
    static Request scheduleConferenceWithContacts(
        const std::vector<Bytes>& guestIds, const Texts& mails, const std::string& title,
        const std::string& description, std::int64_t duration, const std::string& recurrenceRule,
        std::int64_t startTime, const std::string& meetId, const Bytes& meetingId);
    // Conference id, security token and user id open this call and most of the conference methods
    // below, in this order. Keep to it, since all three are strings to the compiler.
    static Request joinConference(
        const Bytes& conferenceId, const std::string& securityToken, const Bytes& userId,
        const std::shared_ptr<const OMJoinConferenceRequest_Offer>& offer);
    // Takes no user id, unlike its neighbours: the guest list follows the security token directly.
    static Request inviteUsers(const Bytes& conferenceId, const std::string& securityToken,
                               const std::vector<Bytes>& guests);
    static Request leaveConference(const Bytes& conferenceId, const std::string& securityToken,
                                   const Bytes& userId);
    static Request laterInvitation(const Bytes& conferenceId, const std::string& securityToken,
                                   const Bytes& userId);
    static Request declineInvitation(const Bytes& conferenceId, const std::string& securityToken,
                                     const Bytes& userId);
    // These offers have a different type from the one joinConference takes, so an offer built for
    // joining cannot be passed on here.
    static Request createOffersForConference(
        const Bytes& conferenceId, const std::string& securityToken, const Bytes& userId,
        const std::vector<std::shared_ptr<const OMCreateConferenceOffersRequest_Offer>>& offers);
    // An answer goes to one peer, together with its candidates, so answering three peers takes
    // three calls. The user id comes before the peer id, and both have the same type.
    static Request createAnswerForConference(
        const Bytes& conferenceId, const std::string& securityToken, const Bytes& userId,
        const Bytes& toPeerId, const std::shared_ptr<const OMConferenceSessionDescription>& answer,
        const Candidates& candidates);
    // The last id depends on the side. When A whispers to B, A passes B as guestId here; B replies
    // through acceptWhisper or declineWhisper with A as inviterId.
    static Request inviteWhisper(const Bytes& conferenceId, const std::string& securityToken,
                                 const Bytes& userId, const Bytes& guestId);
    static Request acceptWhisper(const Bytes& conferenceId, const std::string& securityToken,
                                 const Bytes& userId, const Bytes& inviterId);
    static Request declineWhisper(const Bytes& conferenceId, const std::string& securityToken,
                                  const Bytes& userId, const Bytes& inviterId);
    static Request leaveWhisper(const Bytes& conferenceId, const std::string& securityToken,
                                const Bytes& userId);
    static Request createDemoConference();
    // The demo methods take no security token, so the user id comes straight after the conference
    // id. They also have offer types of their own, not shared with the ordinary conference
    // methods.
    static Request joinDemoConference(
        const Bytes& conferenceId, const Bytes& userId,
        const std::shared_ptr<const OMJoinDemoConferenceRequest_Offer>& offer);
    static Request leaveDemoConferenceWithId(const Bytes& conferenceId, const Bytes& userId);
    static Request createOffersForDemoConference(
        const Bytes& conferenceId, const Bytes& userId,
        const std::vector<std::shared_ptr<const OMCreateDemoConferenceOffersRequest_Offer>>&
            offers);
    static Request searchPstnPhoneNumberWithNodeId(const Bytes& nodeId, std::int32_t level);

    // Meetings.
    static Request sendMessage(const std::string& message, const Bytes& meetingId);
    static Request loadMeetings();
    static Request loadDetailsForMeeting(const Bytes& meetingId);
    static Request createMeetingWithContacts(const std::vector<Bytes>& contactIds,
                                             const Texts& emails, bool keepHistory);
    // Identifies what was read by a point in time, where readEvents lists each event id.
    static Request readMeetingWithId(const Bytes& meetingId, std::int64_t timestamp);
};
