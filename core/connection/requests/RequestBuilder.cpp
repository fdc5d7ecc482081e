/*
 * Turns plain values into the protocol's request messages. A typical method fills one payload
 * through its builder and gives it to wrap(), which puts it into an OMRequest under the extension
 * that marks its kind. A few methods return smaller messages instead, the contacts and invitations
 * that the caller collects into a list and passes to a later call. Nothing is sent and no state is
 * changed here. Arguments are not validated: an empty text, id or list is handed to its setter
 * like any other, and the few conversions made are noted where they happen.
 */
#include "core/connection/requests/RequestBuilder.h"

#include "core/connection/client/MessageExtensions.h"
#include "requests/Request.om.h"
#include "toolkit/KTDateAdditions.h"

#include <chrono>

namespace {

using Request = RequestBuilder::Request;

// Both parameters name the same Payload, so an extension paired with the message of another
// request does not compile. That check is why the builders go through here instead of calling
// toRequest() themselves. The payload is dereferenced and must not be null; the callers pass the
// fresh result of build(), which lives until their return statement has finished.
template <class Payload>
Request wrap(const OMExtension<OMRequest, Payload>& extension,
             const std::shared_ptr<const Payload>& payload) {
    return MessageExtensions::toRequest(*payload, extension);
}

// A missing message is written as an empty one.
template <class Message>
const Message& orEmpty(const std::shared_ptr<const Message>& message) {
    // The default instance is a static object of the message class, so the returned reference
    // stays valid after the call. With a message present, the reference is good only as long as
    // the caller's pointer holds it.
    return message ? *message : Message::default_instance();
}

// The low 32 bits, as the protocol's int32 fields keep them.
std::int32_t low32(std::int64_t value) {
    // Going through unsigned types makes the cut a plain dropping of the upper bits, with no
    // clamping and no error. Values that fit in an int32 come out unchanged, negative ones
    // included: 50 stays 50 and -1 stays -1. Larger ones wrap: 4294967297 (2^32 + 1) becomes 1,
    // and 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

}  // namespace

// The push token goes into the device id field here, whereas the two other logins have a field
// named for the push token. The device identifier is a separate value with its own field; both are
// strings, so swapping them would still compile.
Request RequestBuilder::login(const std::string& login, const Bytes& password,
                              const std::string& pushToken, const std::string& deviceIdentifier,
                              const std::string& locale, const std::string& timezone) {
    return wrap(OMRequestRoot::loginRequest(), OMLoginRequest::builder()
                                                   .setLogin(login)
                                                   .setPassword(Bytes(password))
                                                   .setDeviceType(kDeviceType)
                                                   .setDeviceId(pushToken)
                                                   .setDeviceIdentifier(deviceIdentifier)
                                                   .setLocale(locale)
                                                   .setTimezone(timezone)
                                                   .build());
}

// Carries the token in place of a login name and password. The remaining fields describe the
// device and its settings, as in login().
Request RequestBuilder::loginWithSessionToken(const Bytes& token, const std::string& pushToken,
                                              const std::string& deviceIdentifier,
                                              const std::string& locale,
                                              const std::string& timezone) {
    return wrap(OMRequestRoot::loginWithTokenRequest(), OMLoginWithTokenRequest::builder()
                                                            .setToken(token)
                                                            .setDeviceType(kDeviceType)
                                                            .setDevicePushToken(pushToken)
                                                            .setDeviceIdentifier(deviceIdentifier)
                                                            .setLocale(locale)
                                                            .setTimezone(timezone)
                                                            .build());
}

// Holds the number of the external network but no credentials and no access token. The token has a
// request of its own, built by sendExternalAccessToken().
Request RequestBuilder::externalLoginOnNetwork(std::int32_t externalNetwork,
                                               const std::string& pushToken,
                                               const std::string& deviceIdentifier,
                                               const std::string& locale,
                                               const std::string& timezone) {
    return wrap(OMRequestRoot::externalLoginRequest(), OMExternalLoginRequest::builder()
                                                           .setExternalNetwork(externalNetwork)
                                                           .setDeviceType(kDeviceType)
                                                           .setDevicePushToken(pushToken)
                                                           .setDeviceIdentifier(deviceIdentifier)
                                                           .setLocale(locale)
                                                           .setTimezone(timezone)
                                                           .build());
}

// The local time in milliseconds is passed through the server clock before it is written, so the
// timestamp is the clock's answer and not the raw device time. It is taken while the request is
// built; a request kept for later still carries the earlier moment.
Request RequestBuilder::updatePresence(std::int32_t presenceStatus, TimerServicing& serverClock) {
    return wrap(OMRequestRoot::updatePresenceRequest(),
                OMUpdatePresenceRequest::builder()
                    .setPresenceStatus(presenceStatus)
                    .setTimestamp(serverClock.serverTime(KTDateAdditions::currentTimeInMillis()))
                    .build());
}

// The payload has no fields set by this method, so the extension alone tells the server what is
// asked.
Request RequestBuilder::checkProtocolVersion() {
    return wrap(OMRequestRoot::checkVersionRequest(), OMCheckVersionRequest::builder().build());
}

// The background session is named by the device token in this request and in the enter and exit
// requests below, so the caller has to pass the same token to all three.
Request RequestBuilder::refreshBackgroundSessionForToken(const Bytes& deviceToken) {
    return wrap(OMRequestRoot::refreshBackgroundSessionRequest(),
                OMRefreshBackgroundSessionRequest::builder().setDeviceToken(deviceToken).build());
}

// The only one of the three background requests that also carries a badge number. It is passed on
// as given, with no check for a negative count.
Request RequestBuilder::enterBackgroundSessionForToken(const Bytes& deviceToken,
                                                       std::int32_t badge) {
    return wrap(OMRequestRoot::enterBackgroundSessionRequest(),
                OMEnterBackgroundSessionRequest::builder()
                    .setDeviceToken(deviceToken)
                    .setBadgeNumber(badge)
                    .build());
}

// Needs just the token, as the refresh does; the two differ in payload type and extension.
Request RequestBuilder::exitBackgroundSessionForToken(const Bytes& deviceToken) {
    return wrap(OMRequestRoot::exitBackgroundSessionRequest(),
                OMExitBackgroundSessionRequest::builder().setDeviceToken(deviceToken).build());
}

// Sends on the token obtained from an external network together with the redirect address. Neither
// the network's number nor the user is part of the payload, so this request does not say which
// externalLoginOnNetwork() it belongs to.
Request RequestBuilder::sendExternalAccessToken(const std::string& accessToken,
                                                const std::string& redirectUri) {
    return wrap(OMRequestRoot::sendExternalAccessTokenRequest(),
                OMSendExternalAccessTokenRequest::builder()
                    .setAccessToken(accessToken)
                    .setRedirectUri(redirectUri)
                    .build());
}

// Apart from the password, the arguments are all strings in a row, so two of them exchanged by
// mistake still compile and end up in each other's fields. The device type is added here, but no
// push token or device identifier, which the login requests do carry.
Request RequestBuilder::createAccount(const std::string& mail, const Bytes& password,
                                      const std::string& firstname, const std::string& lastname,
                                      const std::string& nickname, const std::string& country,
                                      const std::string& city, const std::string& company,
                                      const std::string& jobTitle, const std::string& locale,
                                      const std::string& timezone) {
    return wrap(OMRequestRoot::registerUserRequest(), OMRegisterUserRequest::builder()
                                                          .setMail(mail)
                                                          .setPassword(password)
                                                          .setFirstname(firstname)
                                                          .setLastname(lastname)
                                                          .setNickname(nickname)
                                                          .setCountry(country)
                                                          .setCity(city)
                                                          .setCompany(company)
                                                          .setJobTitle(jobTitle)
                                                          .setLocale(locale)
                                                          .setTimezone(timezone)
                                                          .setDeviceType(kDeviceType)
                                                          .build());
}

// Goes out as the mail availability request, with the address exactly as typed: no trimming and no
// change of case.
Request RequestBuilder::checkMail(const std::string& mail) {
    return wrap(OMRequestRoot::checkMailAvailabilityRequest(),
                OMCheckMailAvailabilityRequest::builder().setMail(mail).build());
}

// The new password goes into the field called just "password" and the old one into "oldPassword".
// Both arguments have the same type, so their order is the one thing to watch at the call.
Request RequestBuilder::changePassword(const Bytes& oldPassword, const Bytes& newPassword) {
    return wrap(OMRequestRoot::changePasswordRequest(), OMChangePasswordRequest::builder()
                                                            .setOldPassword(oldPassword)
                                                            .setPassword(newPassword)
                                                            .build());
}

// Carries only the login; a new password is not part of this request, unlike in changePassword().
Request RequestBuilder::resetPassword(const std::string& login) {
    return wrap(OMRequestRoot::resetPasswordRequest(),
                OMResetPasswordRequest::builder().setLogin(login).build());
}

// The protocol's name for this is the creation mail; the extension and payload are named after
// that and not after the activation.
Request RequestBuilder::resendActivationMail(const std::string& login) {
    return wrap(OMRequestRoot::resendCreationMailRequest(),
                OMResendCreationMailRequest::builder().setLogin(login).build());
}

// Takes no arguments and sets no fields, like the other plain load requests in this class.
Request RequestBuilder::loadReferralProgram() {
    return wrap(OMRequestRoot::loadReferralProgramRequest(),
                OMLoadReferralProgramRequest::builder().build());
}

// Names no user, while loadProfile() and loadProfiles() list the contacts they want.
Request RequestBuilder::loadOwnProfile() {
    return wrap(OMRequestRoot::loadOwnProfileRequest(), OMLoadOwnProfileRequest::builder().build());
}

// Uses the same request as loadProfiles() with a list of one, so one contact and several arrive in
// the same payload type.
Request RequestBuilder::loadProfile(const Bytes& contactId) {
    return wrap(OMRequestRoot::loadProfileRequest(),
                OMLoadProfileRequest::builder().addContactIds(contactId).build());
}

// The ids are handed over as they stand: repeated ids are not removed, and an empty vector gives a
// request that lists no contact.
Request RequestBuilder::loadProfiles(const std::vector<Bytes>& contactIds) {
    return wrap(OMRequestRoot::loadProfileRequest(),
                OMLoadProfileRequest::builder().addAllContactIds(contactIds).build());
}

// The fields are gathered in an OMProfile that is then nested in the request. All nine are set on
// each call, so a caller who changes just the city must also pass the current nickname, names,
// status, photo id and the rest; there is no way to say that a field is to be left alone.
Request RequestBuilder::updateProfile(const std::string& nickname, const std::string& firstName,
                                      const std::string& lastname, const std::string& status,
                                      const Bytes& photoId, const std::string& country,
                                      const std::string& city, const std::string& company,
                                      const std::string& jobTitle) {
    auto profile = OMProfile::builder()
                       .setNickname(nickname)
                       .setFirstname(firstName)
                       .setLastname(lastname)
                       .setStatus(status)
                       .setPhotoId(photoId)
                       .setCountry(country)
                       .setCity(city)
                       .setCompany(company)
                       .setJobTitle(jobTitle)
                       .build();
    return wrap(OMRequestRoot::updateProfileRequest(),
                OMUpdateProfileRequest::builder().setProfile(profile).build());
}

// Fills the same OMProfile type as updateProfile() but only five of its fields: first name, last
// name, status and photo id are never set here. The contact id stands beside the profile in the
// request, not inside it.
Request RequestBuilder::updateContactProfileForId(
    const Bytes& contactId, const std::string& nickname, const std::string& country,
    const std::string& city, const std::string& company, const std::string& jobTitle) {
    auto profile = OMProfile::builder()
                       .setNickname(nickname)
                       .setCountry(country)
                       .setCity(city)
                       .setCompany(company)
                       .setJobTitle(jobTitle)
                       .build();
    return wrap(OMRequestRoot::updateContactProfileRequest(),
                OMUpdateContactProfileRequest::builder()
                    .setContactId(contactId)
                    .setProfile(profile)
                    .build());
}

// The picture is asked for by its photo id, the kind of value that updateProfile() puts in the
// profile, and not by the id of its owner.
Request RequestBuilder::loadAvatar(const Bytes& photoId) {
    return wrap(OMRequestRoot::loadAvatarRequest(),
                OMLoadAvatarRequest::builder().setPhotoId(photoId).build());
}

// Sends the bytes of the picture themselves in one request. No size limit or image format is
// checked before they are packed.
Request RequestBuilder::updateAvatar(const Bytes& photo) {
    return wrap(OMRequestRoot::updateAvatarRequest(),
                OMUpdateAvatarRequest::builder().setPhoto(photo).build());
}

// Takes the number and the country code apart, as the user would enter them. The other phone
// requests below expect one string in E.164 form, the international notation that begins with the
// country code; this method does not make that conversion.
Request RequestBuilder::addPhone(const std::string& phoneNumber, const std::string& countryCode) {
    return wrap(OMRequestRoot::addPhoneRequest(), OMAddPhoneRequest::builder()
                                                      .setPhoneNumber(phoneNumber)
                                                      .setCountryCode(countryCode)
                                                      .build());
}

// The number must already be in E.164 form, since it is copied into the payload without being
// normalised.
Request RequestBuilder::removePhone(const std::string& e164PhoneNumber) {
    return wrap(OMRequestRoot::removePhoneRequest(),
                OMRemovePhoneRequest::builder().setE164PhoneNumber(e164PhoneNumber).build());
}

// The code is kept as text, so leading zeros survive: "0042" is sent as "0042" and not as 42. The
// number says which phone the code belongs to.
Request RequestBuilder::validatePhone(const std::string& e164PhoneNumber,
                                      const std::string& validationCode) {
    return wrap(OMRequestRoot::validatePhoneRequest(), OMValidatePhoneRequest::builder()
                                                           .setE164PhoneNumber(e164PhoneNumber)
                                                           .setValidationCode(validationCode)
                                                           .build());
}

// Repeats no code and no country; the E.164 number is enough to name the phone.
Request RequestBuilder::resendValidationSms(const std::string& e164PhoneNumber) {
    return wrap(
        OMRequestRoot::resendValidationSmsRequest(),
        OMResendValidationSmsRequest::builder().setE164PhoneNumber(e164PhoneNumber).build());
}

// Names just the phone that becomes the default. The one that was the default before is not
// mentioned in the request.
Request RequestBuilder::setPhoneAsDefault(const std::string& e164PhoneNumber) {
    return wrap(OMRequestRoot::setPhoneAsDefaultRequest(),
                OMSetPhoneAsDefaultRequest::builder().setE164PhoneNumber(e164PhoneNumber).build());
}

// The mail requests follow the phone requests, but the address has a single form, so the same
// string serves for adding, removing, confirming and choosing the default.
Request RequestBuilder::addEmail(const std::string& email) {
    return wrap(OMRequestRoot::addEmailRequest(),
                OMAddEmailRequest::builder().setEmail(email).build());
}

// The address acts as the key here: there is no separate id, so it should be passed in the form in
// which it was added.
Request RequestBuilder::removeEmail(const std::string& email) {
    return wrap(OMRequestRoot::removeEmailRequest(),
                OMRemoveEmailRequest::builder().setEmail(email).build());
}

// The counterpart of resendValidationSms(), with the address in place of the number.
Request RequestBuilder::resendValidationEmail(const std::string& email) {
    return wrap(OMRequestRoot::resendValidationEmailRequest(),
                OMResendValidationEmailRequest::builder().setEmail(email).build());
}

// As with the phones, only the new default is named.
Request RequestBuilder::setEmailAsDefault(const std::string& email) {
    return wrap(OMRequestRoot::setEmailAsDefaultRequest(),
                OMSetEmailAsDefaultRequest::builder().setEmail(email).build());
}

// No page or starting point is sent with this request; searchContacts() is the one that works page
// by page.
Request RequestBuilder::loadContacts() {
    return wrap(OMRequestRoot::loadContactsRequest(), OMLoadContactsRequest::builder().build());
}

// Asks for the groups on their own; the request has no field set that would tie it to a contact.
Request RequestBuilder::loadGroups() {
    return wrap(OMRequestRoot::loadGroupsRequest(), OMLoadGroupsRequest::builder().build());
}

// A request separate from loadEventsAfterEventId(): it has its own payload type and carries
// neither a last event nor a page size.
Request RequestBuilder::loadContactEvents() {
    return wrap(OMRequestRoot::loadContactEventsRequest(),
                OMLoadContactEventsRequest::builder().build());
}

// Another request without fields, told apart from its neighbours by the extension alone.
Request RequestBuilder::loadFavorites() {
    return wrap(OMRequestRoot::loadFavoritesRequest(), OMLoadFavoritesRequest::builder().build());
}

// The address is written to the login field, because the protocol searches a contact by login.
Request RequestBuilder::searchByMail(const std::string& mail) {
    return wrap(OMRequestRoot::searchContactByLoginRequest(),
                OMSearchContactByLoginRequest::builder().setLogin(mail).build());
}

// The page and its length arrive as 64-bit numbers but their fields hold 32 bits, so both are cut
// by low32(). Page 2 with length 50 goes out unchanged, while page 4294967298 would also go out as
// 2. Whether pages count from zero or one is left to the caller.
Request RequestBuilder::searchContacts(const std::string& fullname, std::int64_t page,
                                       std::int64_t length) {
    return wrap(OMRequestRoot::searchContactsRequest(), OMSearchContactsRequest::builder()
                                                            .setFullname(fullname)
                                                            .setPageId(low32(page))
                                                            .setPageLength(low32(length))
                                                            .build());
}

// This method and the three after it take the same contact id and differ only in payload type and
// extension. Exchanging them by mistake compiles as long as both parts are exchanged together.
Request RequestBuilder::subscribeContact(const Bytes& contactId) {
    return wrap(OMRequestRoot::contactSubscriptionRequest(),
                OMContactSubscriptionRequest::builder().setContactId(contactId).build());
}

// Turns down a subscription; removeContact() has a payload of its own, so the two are not
// interchangeable.
Request RequestBuilder::declineContact(const Bytes& contactId) {
    return wrap(OMRequestRoot::declineContactSubscriptionRequest(),
                OMDeclineContactSubscriptionRequest::builder().setContactId(contactId).build());
}

// Takes a contact id in bytes; external contacts have a separate removal request, which also asks
// for a nickname.
Request RequestBuilder::removeContact(const Bytes& contactId) {
    return wrap(OMRequestRoot::removeContactSubscriptionRequest(),
                OMRemoveContactSubscriptionRequest::builder().setContactId(contactId).build());
}

// The positive answer to the same question that declineContact() answers, again with the contact
// id as the only value.
Request RequestBuilder::acceptContact(const Bytes& contactId) {
    return wrap(OMRequestRoot::acceptContactSubscriptionRequest(),
                OMAcceptContactSubscriptionRequest::builder().setContactId(contactId).build());
}

// Sends a name and no id, so the id that the later group requests need has to be learned from
// elsewhere.
Request RequestBuilder::addGroup(const std::string& groupName) {
    return wrap(OMRequestRoot::addGroupRequest(),
                OMAddGroupRequest::builder().setGroupName(groupName).build());
}

// The group is named by its id, so two groups with the same name cannot be confused.
Request RequestBuilder::removeGroup(const Bytes& groupId) {
    return wrap(OMRequestRoot::removeGroupRequest(),
                OMRemoveGroupRequest::builder().setGroupId(groupId).build());
}

// The id picks the group and the name is the new one. The old name is not sent, and nothing here
// compares the two.
Request RequestBuilder::modifyGroup(const Bytes& groupId, const std::string& newName) {
    return wrap(OMRequestRoot::modifyGroupRequest(),
                OMModifyGroupRequest::builder().setGroupId(groupId).setGroupName(newName).build());
}

// The target group is an OMGroupId, made of the id and a type number, where removeGroup() and
// modifyGroup() send the bare id. The contact goes into a list field that this method fills with a
// single entry. The group the contact leaves is not mentioned.
Request RequestBuilder::changeContactGroup(const Bytes& contactId, const Bytes& newGroupId,
                                           std::int32_t type) {
    auto groupId = OMGroupId::builder().setId(newGroupId).setType(type).build();
    return wrap(
        OMRequestRoot::changeContactGroupRequest(),
        OMChangeContactGroupRequest::builder().addContactId(contactId).setGroupId(groupId).build());
}

// The contact id is written to the field called guid. The nickname travels with it, although the
// request names the contact by id already.
Request RequestBuilder::removeExternalContactSubscriptionWithContactId(
    const Bytes& contactId, const std::string& nickName) {
    return wrap(OMRequestRoot::removeExternalContactSubscriptionRequest(),
                OMRemoveExternalContactSubscriptionRequest::builder()
                    .setGuid(contactId)
                    .setNickname(nickName)
                    .build());
}

// The network is named here by a text code, while the external login and the two requests below
// use a number; the two kinds of name are not converted into each other.
Request RequestBuilder::setSocialNetworkAccountAccessTokenRequest(
    const std::string& socialNetworkCode, const std::string& accessToken) {
    return wrap(OMRequestRoot::setSocialNetworkAccessTokenRequest(),
                OMSetSocialNetworkAccessTokenRequest::builder()
                    .setSocialNetworkCode(socialNetworkCode)
                    .setSocialNetworkAccessToken(accessToken)
                    .build());
}

// Only names the network by its number; the contacts themselves are not part of the payload, in
// contrast to addressBookContactSync().
Request RequestBuilder::externalContactSync(std::int32_t externalNetwork) {
    return wrap(
        OMRequestRoot::externalContactSyncRequest(),
        OMExternalContactSyncRequest::builder().setExternalNetwork(externalNetwork).build());
}

// Has the same shape as externalContactSync(), so the extension is what separates sharing from
// synchronising.
Request RequestBuilder::externalNetworkShare(std::int32_t externalNetwork) {
    return wrap(
        OMRequestRoot::externalNetworkShareRequest(),
        OMExternalNetworkShareRequest::builder().setExternalNetwork(externalNetwork).build());
}

// The entries are ready messages, as addressBookContactWithEmails() makes them. A single country
// code goes with the whole batch, so entries that need different codes belong in different
// requests.
Request RequestBuilder::addressBookContactSync(
    const std::vector<std::shared_ptr<const OMExternalContact>>& contacts,
    const std::string& countryCode) {
    return wrap(OMRequestRoot::addressBookContactSyncRequest(),
                OMAddressBookContactSyncRequest::builder()
                    .addAllExternalContacts(contacts)
                    .setCountryCode(countryCode)
                    .build());
}

// Returns a part and not a request: the caller gathers these in a vector for
// addressBookContactSync(). The id is text here, unlike the byte ids of the app's own contacts. A
// person with several addresses and numbers is one entry holding two lists, and either list may be
// empty.
std::shared_ptr<const OMExternalContact> RequestBuilder::addressBookContactWithEmails(
    const Texts& emails, const std::string& nickName, const std::string& contactId,
    const Texts& phoneNumbers) {
    return OMExternalContact::builder()
        .addAllEmail(emails)
        .setNickName(nickName)
        .setId(contactId)
        .addAllPhoneNumber(phoneNumbers)
        .build();
}

// Makes one entry for sendMailInvitationsWithEmails(). The id and nickname sit beside the address,
// so each person invited is described by an entry of their own.
std::shared_ptr<const OMInvitationEmailInfo> RequestBuilder::emailInvitationWithEmail(
    const std::string& email, const std::string& contactId, const std::string& nickname) {
    return OMInvitationEmailInfo::builder()
        .setEmail(email)
        .setId(contactId)
        .setNickName(nickname)
        .build();
}

// The phone counterpart of emailInvitationWithEmail(). The number is not brought into any
// particular form, and the country code for it is given once, to sendSmsInvitationWithPhones().
std::shared_ptr<const OMInvitationSmsInfo> RequestBuilder::smsInvitationWithPhone(
    const std::string& phone, const std::string& contactId, const std::string& nickname) {
    return OMInvitationSmsInfo::builder()
        .setPhoneNumber(phone)
        .setId(contactId)
        .setNickName(nickname)
        .build();
}

// The custom text is set on the request and not on the entries, so everyone in the list is sent
// the same one. Different texts take separate requests.
Request RequestBuilder::sendMailInvitationsWithEmails(
    const std::vector<std::shared_ptr<const OMInvitationEmailInfo>>& invitations,
    const std::string& customText) {
    return wrap(OMRequestRoot::sendMailInvitationsRequest(), OMSendMailInvitationsRequest::builder()
                                                                 .addAllInvitations(invitations)
                                                                 .setMessage(customText)
                                                                 .build());
}

// Has a country code where the mail version has a custom text; there is no way to pass a text with
// this request. The code is shared by all numbers in the list.
Request RequestBuilder::sendSmsInvitationWithPhones(
    const std::vector<std::shared_ptr<const OMInvitationSmsInfo>>& invitations,
    const std::string& countryCode) {
    return wrap(OMRequestRoot::sendSmsInvitationsRequest(), OMSendSmsInvitationsRequest::builder()
                                                                .addAllInvitations(invitations)
                                                                .setPhoneCountryCode(countryCode)
                                                                .build());
}

// Asks for the activities without a limit or a starting time.
Request RequestBuilder::loadActivities() {
    return wrap(OMRequestRoot::loadActivitiesRequest(), OMLoadActivitiesRequest::builder().build());
}

// The timestamp is written as received. It does not go through the server clock as in
// updatePresence(), so any correction for a wrong device clock has to be made before the call.
Request RequestBuilder::clearActivities(std::int64_t timestamp) {
    return wrap(OMRequestRoot::clearActivitiesRequest(),
                OMClearActivitiesRequest::builder().setTimestamp(timestamp).build());
}

// One request can ask for several counters at once; the order and any repeats in the vector are
// left as they are.
Request RequestBuilder::getBadgeCounter(const std::vector<std::int32_t>& badgeCounterTypes) {
    return wrap(
        OMRequestRoot::getBadgeCounterRequest(),
        OMGetBadgeCounterRequest::builder().addAllBadgeCounterTypes(badgeCounterTypes).build());
}

// The payload takes a list of badge types, so the single type is wrapped in a vector of one: 3 is
// sent as {3}. The timestamp is passed on unconverted, as in clearActivities().
Request RequestBuilder::clearEvents(std::int64_t timestamp, std::int32_t badgeType) {
    return wrap(OMRequestRoot::clearEventsRequest(),
                OMClearEventsRequest::builder()
                    .setTimestamp(timestamp)
                    .addAllBadgeCounterTypes(std::vector<std::int32_t>{badgeType})
                    .build());
}

// The timestamp comes in as a double and is cut to a whole number towards zero, so 1500.9 is sent
// as 1500. It must be finite and within the range of an int64, because the cast is undefined
// otherwise. The page size is fixed by kEventsPageSize, and a caller that wants more events builds
// another request with a later id and timestamp.
Request RequestBuilder::loadEventsAfterEventId(const Bytes& lastEventId, double timestamp) {
    return wrap(OMRequestRoot::loadEventsRequest(),
                OMLoadEventsRequest::builder()
                    .setLastEventId(lastEventId)
                    .setLastTimestamp(static_cast<std::int64_t>(timestamp))
                    .setNbEvents(kEventsPageSize)
                    .build());
}

// Marks any number of events in one request, which saves building one per event.
Request RequestBuilder::readEvents(const std::vector<Bytes>& eventIds) {
    return wrap(OMRequestRoot::readEventsRequest(),
                OMReadEventsRequest::builder().addAllEventId(eventIds).build());
}

// Starts from a meeting that already has an id in bytes. Guests are not listed, unlike in the next
// method.
Request RequestBuilder::createConferenceForMeetingId(const Bytes& meetingId) {
    return wrap(OMRequestRoot::createConferenceRequest(),
                OMCreateConferenceRequest::builder().setMeetingId(meetingId).build());
}

// Guests come in two lists, ids for those who have one and mail addresses for the rest; either may
// be empty, and no check is made that at least one guest is named. The user's message applies to
// the whole invitation.
Request RequestBuilder::meetNowWithGuestsWithIds(const std::vector<Bytes>& guestIds,
                                                 const Texts& mails, const Bytes& meetingId,
                                                 const std::string& message) {
    return wrap(OMRequestRoot::createMeetNowConferenceRequest(),
                OMCreateMeetNowConferenceRequest::builder()
                    .addAllGuestIds(guestIds)
                    .addAllGuestMails(mails)
                    .setMeetingId(meetingId)
                    .setUserMessage(message)
                    .build());
}

// The meet id is text and is not the same thing as the byte meeting id of
// createConferenceForMeetingId(); the differing types keep the two from being exchanged.
Request RequestBuilder::createConferenceFromMeetId(const std::string& meetId) {
    return wrap(OMRequestRoot::createConferenceFromMeetRequest(),
                OMCreateConferenceFromMeetRequest::builder().setMeetId(meetId).build());
}

// Uses the same text meet id as createConferenceFromMeetId(). No reason and no list of guests go
// with the cancellation.
Request RequestBuilder::cancelScheduledConferenceWithMeetId(const std::string& meetId) {
    return wrap(OMRequestRoot::cancelScheduledConferenceRequest(),
                OMCancelScheduledConferenceRequest::builder().setMeetId(meetId).build());
}

// Two times are handled differently: the duration is cut to its low 32 bits, while the start time
// keeps all 64. A duration of 3600 is sent as 3600, but 4294967296 would be sent as 0. The
// recurrence rule is opaque text here and is not parsed. Both the text meet id and the byte
// meeting id are written, each to its own field.
Request RequestBuilder::scheduleConferenceWithContacts(
    const std::vector<Bytes>& guestIds, const Texts& mails, const std::string& title,
    const std::string& description, std::int64_t duration, const std::string& recurrenceRule,
    std::int64_t startTime, const std::string& meetId, const Bytes& meetingId) {
    return wrap(OMRequestRoot::scheduleConferenceRequest(),
                OMScheduleConferenceRequest::builder()
                    .addAllGuestIds(guestIds)
                    .addAllGuestMails(mails)
                    .setConferenceTitle(title)
                    .setConferenceDescription(description)
                    .setDuration(low32(duration))
                    .setRecurrenceRule(recurrenceRule)
                    .setStartAtTimestamp(startTime)
                    .setMeetId(meetId)
                    .setMeetingId(meetingId)
                    .build());
}

// A caller with no offer may pass null: orEmpty() then supplies an empty offer, where
// dereferencing the pointer would crash. The security token goes with the conference id in this
// and the following conference requests, and the device type is added here.
Request RequestBuilder::joinConference(
    const Bytes& conferenceId, const std::string& securityToken, const Bytes& userId,
    const std::shared_ptr<const OMJoinConferenceRequest_Offer>& offer) {
    return wrap(OMRequestRoot::joinConferenceRequest(), OMJoinConferenceRequest::builder()
                                                            .setConferenceId(conferenceId)
                                                            .setSecurityToken(securityToken)
                                                            .setUserId(userId)
                                                            .setOffer(orEmpty(offer))
                                                            .setDeviceType(kDeviceType)
                                                            .build());
}

// Lists the guests but not the inviting user, whose id the neighbouring requests do carry.
Request RequestBuilder::inviteUsers(const Bytes& conferenceId, const std::string& securityToken,
                                    const std::vector<Bytes>& guests) {
    return wrap(OMRequestRoot::inviteUserRequest(), OMInviteUserRequest::builder()
                                                        .setConferenceId(conferenceId)
                                                        .setSecurityToken(securityToken)
                                                        .addAllGuestUsers(guests)
                                                        .build());
}

// Leaving, postponing and declining take the same three values in the same order. The payload type
// and its extension are the whole difference, so a copied method needs both of them changed.
Request RequestBuilder::leaveConference(const Bytes& conferenceId, const std::string& securityToken,
                                        const Bytes& userId) {
    return wrap(OMRequestRoot::leaveConferenceRequest(), OMLeaveConferenceRequest::builder()
                                                             .setConferenceId(conferenceId)
                                                             .setSecurityToken(securityToken)
                                                             .setUserId(userId)
                                                             .build());
}

// The answer "later" to an invitation, kept apart from declineInvitation() by having its own
// payload.
Request RequestBuilder::laterInvitation(const Bytes& conferenceId, const std::string& securityToken,
                                        const Bytes& userId) {
    return wrap(OMRequestRoot::laterInvitationRequest(), OMLaterInvitationRequest::builder()
                                                             .setConferenceId(conferenceId)
                                                             .setSecurityToken(securityToken)
                                                             .setUserId(userId)
                                                             .build());
}

// Also needs the security token, so an invitation can only be declined by a caller that has kept
// the token along with the conference id.
Request RequestBuilder::declineInvitation(const Bytes& conferenceId,
                                          const std::string& securityToken, const Bytes& userId) {
    return wrap(OMRequestRoot::declineInvitationRequest(), OMDeclineInvitationRequest::builder()
                                                               .setConferenceId(conferenceId)
                                                               .setSecurityToken(securityToken)
                                                               .setUserId(userId)
                                                               .build());
}

// Several offers travel in one request, whereas an answer is built for one peer at a time. The
// vector is handed over whole, and an empty one results in a request without offers.
Request RequestBuilder::createOffersForConference(
    const Bytes& conferenceId, const std::string& securityToken, const Bytes& userId,
    const std::vector<std::shared_ptr<const OMCreateConferenceOffersRequest_Offer>>& offers) {
    return wrap(OMRequestRoot::createConferenceOffersRequest(),
                OMCreateConferenceOffersRequest::builder()
                    .setConferenceId(conferenceId)
                    .setSecurityToken(securityToken)
                    .setUserId(userId)
                    .addAllOffers(offers)
                    .build());
}

// The answer is addressed to one peer through toPeerId. It follows userId, the sender, and has the
// same type, so exchanging the two compiles and would address the answer wrongly. A null answer is
// replaced by an empty session description, while the candidates are still added as given.
Request RequestBuilder::createAnswerForConference(
    const Bytes& conferenceId, const std::string& securityToken, const Bytes& userId,
    const Bytes& toPeerId, const std::shared_ptr<const OMConferenceSessionDescription>& answer,
    const Candidates& candidates) {
    return wrap(OMRequestRoot::createConferenceAnswerRequest(),
                OMCreateConferenceAnswerRequest::builder()
                    .setConferenceId(conferenceId)
                    .setSecurityToken(securityToken)
                    .setUserId(userId)
                    .setToPeerId(toPeerId)
                    .setSessionDescription(orEmpty(answer))
                    .addAllSessionCandidates(candidates)
                    .build());
}

// Names both sides: userId is the one who invites and guestId the one who is asked.
Request RequestBuilder::inviteWhisper(const Bytes& conferenceId, const std::string& securityToken,
                                      const Bytes& userId, const Bytes& guestId) {
    return wrap(OMRequestRoot::inviteWhisperRequest(), OMInviteWhisperRequest::builder()
                                                           .setConferenceId(conferenceId)
                                                           .setSecurityToken(securityToken)
                                                           .setUserId(userId)
                                                           .setGuestId(guestId)
                                                           .build());
}

// The inviter's id goes into the sender field, meaning the sender of the invitation and not of
// this request; the accepting user is in userId.
Request RequestBuilder::acceptWhisper(const Bytes& conferenceId, const std::string& securityToken,
                                      const Bytes& userId, const Bytes& inviterId) {
    return wrap(OMRequestRoot::acceptWhisperRequest(), OMAcceptWhisperRequest::builder()
                                                           .setConferenceId(conferenceId)
                                                           .setSecurityToken(securityToken)
                                                           .setUserId(userId)
                                                           .setSenderId(inviterId)
                                                           .build());
}

// Mirrors acceptWhisper(), including the inviter in the sender field, so the two answers to an
// invitation are built from the same values.
Request RequestBuilder::declineWhisper(const Bytes& conferenceId, const std::string& securityToken,
                                       const Bytes& userId, const Bytes& inviterId) {
    return wrap(OMRequestRoot::declineWhisperRequest(), OMDeclineWhisperRequest::builder()
                                                            .setConferenceId(conferenceId)
                                                            .setSecurityToken(securityToken)
                                                            .setUserId(userId)
                                                            .setSenderId(inviterId)
                                                            .build());
}

// The other party is not named, in contrast to the three whisper requests above; the user and the
// conference are enough.
Request RequestBuilder::leaveWhisper(const Bytes& conferenceId, const std::string& securityToken,
                                     const Bytes& userId) {
    return wrap(OMRequestRoot::leaveWhisperRequest(), OMLeaveWhisperRequest::builder()
                                                          .setConferenceId(conferenceId)
                                                          .setSecurityToken(securityToken)
                                                          .setUserId(userId)
                                                          .build());
}

// The device type is the single field set, and no meeting or guest is involved.
Request RequestBuilder::createDemoConference() {
    return wrap(OMRequestRoot::createDemoConferenceRequest(),
                OMCreateDemoConferenceRequest::builder().setDeviceType(kDeviceType).build());
}

// The demo requests do without a security token and have message types of their own, down to the
// offer, so an offer made for joinConference() cannot be passed here. A null offer is again
// replaced by an empty one.
Request RequestBuilder::joinDemoConference(
    const Bytes& conferenceId, const Bytes& userId,
    const std::shared_ptr<const OMJoinDemoConferenceRequest_Offer>& offer) {
    return wrap(OMRequestRoot::joinDemoConferenceRequest(), OMJoinDemoConferenceRequest::builder()
                                                                .setConferenceId(conferenceId)
                                                                .setUserId(userId)
                                                                .setOffer(orEmpty(offer))
                                                                .setDeviceType(kDeviceType)
                                                                .build());
}

// Takes the conference and user ids alone, one value fewer than leaveConference(), since there is
// no token.
Request RequestBuilder::leaveDemoConferenceWithId(const Bytes& conferenceId, const Bytes& userId) {
    return wrap(OMRequestRoot::leaveDemoConferenceRequest(), OMLeaveDemoConferenceRequest::builder()
                                                                 .setConferenceId(conferenceId)
                                                                 .setUserId(userId)
                                                                 .build());
}

// Matches createOffersForConference() apart from the token and the offer type, which belongs to
// the demo request.
Request RequestBuilder::createOffersForDemoConference(
    const Bytes& conferenceId, const Bytes& userId,
    const std::vector<std::shared_ptr<const OMCreateDemoConferenceOffersRequest_Offer>>& offers) {
    return wrap(OMRequestRoot::createDemoConferenceOffersRequest(),
                OMCreateDemoConferenceOffersRequest::builder()
                    .setConferenceId(conferenceId)
                    .setUserId(userId)
                    .addAllOffers(offers)
                    .build());
}

// The node id and the level together say which part of the number directory is wanted. The level
// is passed on without a range check.
Request RequestBuilder::searchPstnPhoneNumberWithNodeId(const Bytes& nodeId, std::int32_t level) {
    return wrap(
        OMRequestRoot::searchPstnPhoneNumberRequest(),
        OMSearchPstnPhoneNumberRequest::builder().setNodeId(nodeId).setNodeLevel(level).build());
}

// The meeting event id is always set to empty bytes, so a caller cannot tie the message to an
// existing event through this method. The text is sent as it is, even when it is empty.
Request RequestBuilder::sendMessage(const std::string& message, const Bytes& meetingId) {
    return wrap(OMRequestRoot::sendChatMessageRequest(), OMSendChatMessageRequest::builder()
                                                             .setMessage(message)
                                                             .setMeetingId(meetingId)
                                                             .setMeetingEventId(Bytes())
                                                             .build());
}

// Each call builds the same request: a page of kMeetingsPageSize, an empty last id and a timestamp
// of 0. There is no argument to continue from a later position, so a second call does not ask for
// the next page.
Request RequestBuilder::loadMeetings() {
    return wrap(OMRequestRoot::loadMeetingsRequest(), OMLoadMeetingsRequest::builder()
                                                          .setNbMeetings(kMeetingsPageSize)
                                                          .setLastMeetingId(Bytes())
                                                          .setLastTimestamp(0)
                                                          .build());
}

// Limits the events to kMeetingEventsPageSize and fixes the last event's timestamp at 0, so here
// too the caller chooses the meeting but not the position in it.
Request RequestBuilder::loadDetailsForMeeting(const Bytes& meetingId) {
    return wrap(OMRequestRoot::loadMeetingDetailsRequest(),
                OMLoadMeetingDetailsRequest::builder()
                    .setNbMeetingEvents(kMeetingEventsPageSize)
                    .setMeetingId(meetingId)
                    .setLastEventTimestamp(0)
                    .build());
}

// Members are given as contact ids, mail addresses or both, as for the guests of a conference.
// Whether history is kept is settled in this request, and the flag is written for false as well as
// for true.
Request RequestBuilder::createMeetingWithContacts(const std::vector<Bytes>& contactIds,
                                                  const Texts& emails, bool keepHistory) {
    return wrap(OMRequestRoot::createMeetingRequest(), OMCreateMeetingRequest::builder()
                                                           .addAllContactIds(contactIds)
                                                           .addAllContactMails(emails)
                                                           .setKeepHistory(keepHistory)
                                                           .build());
}

// One meeting and one timestamp make up the request, with no list of events as in readEvents().
// The timestamp is used as given, without the server clock.
Request RequestBuilder::readMeetingWithId(const Bytes& meetingId, std::int64_t timestamp) {
    return wrap(
        OMRequestRoot::readMeetingRequest(),
        OMReadMeetingRequest::builder().setMeetingId(meetingId).setTimestamp(timestamp).build());
}
