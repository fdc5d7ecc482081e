#pragma once

// Requests of groups, contacts, contact requests, searches, address-book and
// external-network matching, and invitations of non-members.

#include "core/requests/RequestRecord.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AddressBookPerson;
class Contact;
class ExternalContact;
class ExternalInvitation;
class Group;
class GroupId;
class ReceivedContactEvent;
class ShortProfile;
struct ContactEventsLoadedResult;
struct ContactResult;
struct ContactSyncResult;
struct ContactsLoadedResult;
struct FavoritesLoadedResult;
struct GroupAddedResult;
struct GroupsLoadedResult;
struct InvitationsSentResult;
struct SearchContactResult;
struct SearchContactsResult;

// The user's contact groups; a GroupsLoadedResult.
OMBREL_REQUEST(LoadGroupsRequest, TwoWay, GroupsLoadedResult){};

// Creates a group; a GroupAddedResult.
OMBREL_REQUEST(AddGroupRequest, TwoWay, GroupAddedResult) {
    std::string name;
};

// Renames a group.
OMBREL_REQUEST(UpdateGroupNameRequest, OneWay) {
    std::shared_ptr<Group> group;
    std::string wantedNewName;
};

// Deletes a group.
OMBREL_REQUEST(RemoveGroupRequest, OneWay) {
    std::shared_ptr<Group> group;
};

// Moves a contact to another group, named by its GUID and kind.
OMBREL_REQUEST(ChangeContactGroupRequest, OneWay) {
    std::shared_ptr<Contact> contact;
    std::shared_ptr<GroupId> wantedGroupid;
};

// The user's contacts; a ContactsLoadedResult.
OMBREL_REQUEST(LoadContactsRequest, TwoWay, ContactsLoadedResult){};

// The pending contact requests and invitations; a ContactEventsLoadedResult.
OMBREL_REQUEST(LoadContactEventsRequest, TwoWay, ContactEventsLoadedResult){};

// The user's favourites; a FavoritesLoadedResult.
OMBREL_REQUEST(LoadFavoritesRequest, TwoWay, FavoritesLoadedResult){};

// Asks a member to become a contact; a ContactResult.
OMBREL_REQUEST(AddContactRequest, TwoWay, ContactResult) {
    std::optional<KTGUID> userId;
    std::shared_ptr<ShortProfile> profile;
};

// Accepts a received contact request; a ContactResult.
OMBREL_REQUEST(AcceptContactRequest, TwoWay, ContactResult) {
    std::optional<KTGUID> contactId;
    std::shared_ptr<ReceivedContactEvent> event;
};

// Declines a received contact request.
OMBREL_REQUEST(DeclineContactRequest, OneWay) {
    std::optional<KTGUID> userId;
    std::shared_ptr<ReceivedContactEvent> event;
};

// Withdraws a contact request that the user sent.
OMBREL_REQUEST(CancelInvitationRequest, OneWay) {
    std::optional<KTGUID> contactId;
};

// Removes a contact.
OMBREL_REQUEST(RemoveContactRequest, OneWay) {
    std::shared_ptr<Contact> contact;
};

// Withdraws an invitation sent to a non-member.
OMBREL_REQUEST(RemoveExternalContactSubscriptionRequest, OneWay) {
    std::shared_ptr<ExternalContact> externalContact;
};

// Finds a member by e-mail address; a SearchContactResult.
OMBREL_REQUEST(SearchContactByMailRequest, TwoWay, SearchContactResult) {
    std::string mail;
};

// One page of the members whose name matches; a SearchContactsResult.
OMBREL_REQUEST(SearchContactsRequest, TwoWay, SearchContactsResult) {
    std::string fullName;
    std::int32_t pageCount = 0;  // the page number
    std::int32_t pageSize = 0;
};

// Matches the address book against the members; a ContactSyncResult.
OMBREL_REQUEST(AddressBookContactSyncRequest, TwoWay, ContactSyncResult) {
    std::vector<std::shared_ptr<AddressBookPerson>> contactsList;
    std::string countryCode;
};

// Matches an external network's contacts against the members; a ContactSyncResult.
OMBREL_REQUEST(ExternalContactSyncRequest, TwoWay, ContactSyncResult) {
    std::int32_t externalNetwork = 0;
};

// Invites non-members by e-mail; an InvitationsSentResult.
OMBREL_REQUEST(SendMailInvitationsRequest, TwoWay, InvitationsSentResult) {
    std::vector<std::shared_ptr<ExternalInvitation>> mails;
    std::string customText;
};

// Invites non-members by SMS; an InvitationsSentResult.
OMBREL_REQUEST(SendSmsInvitationsRequest, TwoWay, InvitationsSentResult) {
    std::vector<std::shared_ptr<ExternalInvitation>> phones;
    std::string countryCode;
};

// Shares on an external network.
OMBREL_REQUEST(ExternalNetworkShareRequest, OneWay) {
    std::int32_t externalNetwork = 0;
};

// Hands a social network's access token to the server; no path of the client makes it.
OMBREL_REQUEST(SetSocialNetworkAccessTokenRequest, OneWay) {
    std::int32_t socialNetwork = 0;
    std::string accessToken;
};
