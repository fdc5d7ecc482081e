/*
 * Answers the contact requests of a logged-in user, chosen by their kind in answer(). Contact
 * lists and pushes go through the outlet, the two searches read the account store, and only the
 * favourites are held here. Requests that name a contact are checked against the user's own list
 * before they are acknowledged.
 */
#include "server/ContactDesk.h"

#include "server/Replier.h"

#include <algorithm>
#include <cctype>

namespace ombrel::server {

namespace {

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// `wanted` must already be in lower case, as only the account's side is lowered here. The space
// between the names lets "ann sm" match Ann Smith. An empty `wanted` is found in every name and so
// matches every account.
bool nameMatches(const Account& account, const std::string& wanted) {
    const std::string full = lowerCase(account.firstName + " " + account.lastName);
    return full.find(wanted) != std::string::npos ||
           lowerCase(account.nickname).find(wanted) != std::string::npos;
}

void describe(const Account& account, OMShortProfile& profile) {
    profile.set_user_id(account.userId);
    profile.set_nickname(account.nickname);
    profile.set_firstname(account.firstName);
    profile.set_lastname(account.lastName);
}

}  // namespace

ContactDesk::ContactDesk(const AccountStore& accounts, DeskOutlet outlet)
    : accounts_(accounts), outlet_(std::move(outlet)) {}

// These are the kinds that answer() has a case for. A new kind has to be added in both places.
bool ContactDesk::handles(int kind) {
    using Root = OMRequestRoot;
    return kind == Root::kChangeContactGroupRequestFieldNumber ||
           kind == Root::kUpdateContactProfileRequestFieldNumber ||
           kind == Root::kSearchContactsRequestFieldNumber ||
           kind == Root::kSearchContactByLoginRequestFieldNumber ||
           kind == Root::kLoadFavoritesRequestFieldNumber;
}

std::optional<OMResponse> ContactDesk::answer(int kind, const std::string& userId,
                                              const OMRequest& request) {
    using Root = OMRequestRoot;
    switch (kind) {
        case Root::kChangeContactGroupRequestFieldNumber:
            return changeGroup(userId, request.GetExtension(Root::change_contact_group_request));
        case Root::kUpdateContactProfileRequestFieldNumber: {
            const auto& update = request.GetExtension(Root::update_contact_profile_request);
            return isContact(userId, update.contact_id()) ? Replier::ack()
                                                          : Replier::notFound("not a contact");
        }
        case Root::kSearchContactsRequestFieldNumber:
            return search(userId, request.GetExtension(Root::search_contacts_request));
        case Root::kSearchContactByLoginRequestFieldNumber:
            return searchByLogin(userId,
                                 request.GetExtension(Root::search_contact_by_login_request));
        case Root::kLoadFavoritesRequestFieldNumber: {
            OMResponse response;
            auto* loaded = response.MutableExtension(OMResponseRoot::favorites_loaded_response);
            // For a user without favourites the lookup adds an empty list, so the answer is empty,
            // not an error. This is also why answer() cannot be const.
            for (const OMFavorite& favorite : favorites_[userId]) {
                *loaded->add_favorites() = favorite;
            }
            return response;
        }
        default:
            return std::nullopt;
    }
}

bool ContactDesk::isContact(const std::string& userId, const std::string& contactId) const {
    // The list is asked for anew at each call, so changeGroup() asks once per contact.
    const std::vector<std::string> contacts = outlet_.contactsOf(userId);
    return std::find(contacts.begin(), contacts.end(), contactId) != contacts.end();
}

void ContactDesk::setFavorites(const std::string& userId, std::vector<OMFavorite> favorites) {
    favorites_[userId] = std::move(favorites);
}

OMResponse ContactDesk::changeGroup(const std::string& userId,
                                    const OMChangeContactGroupRequest& request) {
    // All ids are checked before anything is pushed: one that is no contact refuses the whole
    // request, and no session sees half a change.
    for (const std::string& contactId : request.contact_id()) {
        if (!isContact(userId, contactId)) {
            return Replier::notFound("not a contact");
        }
    }
    OMPushUp push;
    auto* changed = push.MutableExtension(OMPushUpRoot::own_contact_group_changed_push_up);
    *changed->mutable_contact_id() = request.contact_id();
    *changed->mutable_group_id() = request.group_id();
    // The desk stores no groups. The push repeats the ids of the request, and it is handed over
    // before the acknowledgement is returned.
    outlet_.pushToUser(userId, push);
    return Replier::ack();
}

OMResponse ContactDesk::search(const std::string& userId,
                               const OMSearchContactsRequest& request) const {
    const std::string wanted = lowerCase(request.fullname());
    std::vector<const Account*> found;
    for (const Account& account : accounts_.accounts()) {
        if (account.userId != userId && nameMatches(account, wanted)) {
            found.push_back(&account);
        }
    }
    OMResponse response;
    auto* answer = response.MutableExtension(OMResponseRoot::contacts_found_response);
    // Counts every match, not just those on the page, so the asker can tell how many pages there
    // are.
    answer->set_total_count(static_cast<std::int32_t>(found.size()));
    const auto length = static_cast<std::size_t>(std::max(request.page_length(), 0));
    // Pages count from 0. With a length of 10, page 2 starts at 20, and of 25 matches it holds the
    // five from 20 to 24. Negative values become 0, and a length of 0 gives the total with no
    // contacts.
    const auto first = static_cast<std::size_t>(std::max(request.page_id(), 0)) * length;
    for (std::size_t at = first; at < found.size() && at < first + length; ++at) {
        describe(*found[at], *answer->add_contacts());
    }
    return response;
}

OMResponse ContactDesk::searchByLogin(const std::string& userId,
                                      const OMSearchContactByLoginRequest& request) const {
    // An unknown login, or the asker's own, is no error: the answer has no contact.
    OMResponse response;
    auto* answer = response.MutableExtension(OMResponseRoot::contact_by_login_found_response);
    const Account* found = accounts_.findByLogin(request.login());
    if (found && found->userId != userId) {
        describe(*found, *answer->mutable_contact());
    }
    return response;
}

}  // namespace ombrel::server
