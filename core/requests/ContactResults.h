#pragma once

// Results of groups, contacts, contact requests, favourites, searches, address-book
// and external-network matching, and invitations of non-members.

#include "core/requests/ResultValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class Contact;
class ContactEvent;
class ExternalContact;
class Favorite;
class Group;
class OMExternalContact;
class PaginatedSearch;
class ShortProfile;

// The loaded groups: the default group and the groups the user made.
OMBREL_RESULT(GroupsLoadedResult) {
    // "%i Groups loaded :\n" with the count, then a text for each group.
    std::string description() const override;

    // The handler stores them in name order (Group::sortedByName), so that every
    // reader gets that order; the stored list is never changed afterwards.
    void setGroups(std::vector<std::shared_ptr<Group>> groups) {
        groups_ = std::move(groups);
    }
    const std::vector<std::shared_ptr<Group>>& groups() const {
        return groups_;
    }

  private:
    std::vector<std::shared_ptr<Group>> groups_;
};

// A new group, already in the group repository.
OMBREL_RESULT(GroupAddedResult) {
    // "Group added " and the group's name.
    std::string description() const override;

    std::shared_ptr<Group> group;
};

// The user's contacts, in the server's order.
OMBREL_RESULT(ContactsLoadedResult) {
    // A rule, a title line, then one line per contact.
    std::string description() const override;

    std::vector<std::shared_ptr<Contact>> contacts;
};

// The contact events, sorted under "EVENTS_ACCEPTED", "EVENTS_INVITATION",
// "EVENTS_REQUESTED", "REQUESTED_BY_MAIL" and "EXTERNAL_REQUESTED".
OMBREL_RESULT(ContactEventsLoadedResult) {
    // A fixed text: the events are not described.
    std::string description() const override;

    std::map<std::string, std::vector<std::shared_ptr<ContactEvent>>> events;
};

// The favourites lists that hold at least one contact.
OMBREL_RESULT(FavoritesLoadedResult) {
    std::vector<std::shared_ptr<Favorite>> favorites;
};

// A new contact, already in the contact repository.
OMBREL_RESULT(ContactResult) {
    // "ContactResult description " and the contact's text.
    std::string description() const override;

    std::shared_ptr<Contact> contact;
};

// The member found by an e-mail address.
OMBREL_RESULT(SearchContactResult) {
    // "SearchContactResult " and the profile's text.
    std::string description() const override;

    std::shared_ptr<ShortProfile> user;
};

// One page of a search by name.
OMBREL_RESULT(SearchContactsResult) {
    // "SearchContactsResult => " and the search's text.
    std::string description() const override;

    std::shared_ptr<PaginatedSearch> paginatedSearch;
};

// The answer of an address-book or external-network match. The address-book match
// lists the non-members as external contacts; the external-network match keeps the
// server's entries, which an importer converts later.
OMBREL_RESULT(ContactSyncResult) {
    using ListedContact =
        std::variant<std::shared_ptr<ExternalContact>, std::shared_ptr<const OMExternalContact>>;

    std::int32_t externalNetwork = 0;
    std::int64_t scannedContactsCount = 0;
    std::int64_t nonOmbrelContactsCount = 0;
    std::int64_t matchedContactsCount = 0;
    std::int64_t newContactsCount = 0;
    std::vector<ListedContact> nonOmbrelContactsList;
    std::vector<ListedContact> matchedContactsList;  // no match fills it
};

// Invitations of non-members went out; the class alone tells it.
OMBREL_RESULT(InvitationsSentResult){};

// No path of the client makes one: its request has no handler.
OMBREL_RESULT(SocialNetworkInvitationsLoadedResult) {
    std::vector<std::string> accountIds;
};
