/*
 * Matches lists of outside people against the accounts and makes contacts of the members found. An
 * address book is matched at once with the people in the request. A network match is parked under
 * its connection id while a push demands authentication; takeAccessToken takes it out again,
 * acknowledges the token and posts the rest to the io context. Both ways end in match, which
 * builds three pushes and the answer in one pass and sends them in a fixed order.
 */
#include "server/ImportDesk.h"

#include "platform/log/Log.h"
#include "pushes/PushUp.pb.h"

#include <algorithm>
#include <cctype>

namespace ombrel::server {

namespace {

constexpr std::string_view kTag = "Server";

bool sameAddress(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Carries the id and the names only; the login, which is the member's address, is left out.
OMShortProfile shortProfileOf(const Account& account) {
    OMShortProfile profile;
    profile.set_user_id(account.userId);
    profile.set_nickname(account.nickname);
    profile.set_firstname(account.firstName);
    profile.set_lastname(account.lastName);
    return profile;
}

OMExternalContact outsider(const std::string& id, const std::string& nick,
                           const std::string& mail) {
    OMExternalContact person;
    person.set_id(id);
    person.set_nick_name(nick);
    person.add_email(mail);
    return person;
}

}  // namespace

const std::vector<std::pair<std::string, std::string>>& ImportDesk::authenticationParams() {
    // A static local, built on the first call, so the returned reference stays valid for later
    // callers.
    static const std::vector<std::pair<std::string, std::string>> kParams = {
        {"client_id", "stand-in-contacts"},
        {"redirect_uri", "https://127.0.0.1/contacts/import"},
        {"scope", "contacts.read"},
    };
    return kParams;
}

std::vector<OMExternalContact> ImportDesk::networkOutsiders() {
    return {outsider("net-carol", "Carol Network", "carol@network.example"),
            outsider("net-dave", "Dave Network", "dave@network.example")};
}

ImportDesk::ImportDesk(asio::io_context& context, const AccountStore& accounts, Replier& replier,
                       Users users)
    : context_(context), accounts_(accounts), replier_(replier), users_(std::move(users)) {}

// The access token request is not among these kinds: it comes in through takeAccessToken, which
// can tell its caller that no match waits here.
bool ImportDesk::handles(int kind) {
    return kind == OMRequestRoot::kAddressBookContactSyncRequestFieldNumber ||
           kind == OMRequestRoot::kExternalContactSyncRequestFieldNumber ||
           kind == OMRequestRoot::kRemoveExternalContactSubscriptionRequestFieldNumber;
}

void ImportDesk::handle(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                        int kind) {
    switch (kind) {
        case OMRequestRoot::kAddressBookContactSyncRequestFieldNumber:
            // The braces copy the request's people into a vector, the form that match takes for
            // both sources.
            match(connection, request, OM_EXTERNAL_NETWORK_1,
                  {request.GetExtension(OMRequestRoot::address_book_contact_sync_request)
                       .external_contacts()
                       .begin(),
                   request.GetExtension(OMRequestRoot::address_book_contact_sync_request)
                       .external_contacts()
                       .end()});
            break;
        case OMRequestRoot::kExternalContactSyncRequestFieldNumber: {
            const auto network = request.GetExtension(OMRequestRoot::external_contact_sync_request)
                                     .external_network();
            // The whole request is kept, since the final answer must be made to it and not to the
            // token request that arrives in between.
            waiting_[connection->id()] = request;
            OMPushUp push;
            auto* demand =
                push.MutableExtension(OMPushUpRoot::external_authentication_required_push_up);
            demand->set_external_network(network);
            for (const auto& [key, value] : authenticationParams()) {
                auto* param = demand->add_params();
                param->set_key(key);
                param->set_value(value);
            }
            replier_.push(*connection, push);
            break;
        }
        default: {
            const auto& removal =
                request.GetExtension(OMRequestRoot::remove_external_contact_subscription_request);
            // Only the length of the guid is checked, 16 bytes for a binary one. The desk keeps no
            // subscriptions, so an acknowledgement changes nothing here.
            replier_.reply(connection, request,
                           removal.guid().size() == 16
                               ? Replier::ack()
                               : Replier::parsingError("the subscription names no guid"));
            break;
        }
    }
}

bool ImportDesk::takeAccessToken(const std::shared_ptr<PeerConnection>& connection,
                                 const OMRequest& request) {
    auto found = waiting_.find(connection->id());
    if (found == waiting_.end()) {
        return false;
    }
    // The request is moved out before the erase destroys its entry. From here the match no longer
    // waits, so a second token on the connection returns false.
    OMRequest held = std::move(found->second);
    waiting_.erase(found);
    const bool hasToken = !request.GetExtension(OMRequestRoot::send_external_access_token_request)
                               .access_token()
                               .empty();
    replier_.reply(connection, request, Replier::ack());
    // After the token's acknowledgement.
    asio::post(context_, [this, weak = std::weak_ptr(connection), held, hasToken] {
        auto open = weak.lock();
        if (!open || !open->isOpen()) {
            return;
        }
        // An empty token refuses the sync request, although the token request itself was
        // acknowledged. The content of any other token is not examined.
        if (!hasToken) {
            replier_.reply(open, held, Replier::notAuthorized("no access token to the network"));
            return;
        }
        const auto network =
            held.GetExtension(OMRequestRoot::external_contact_sync_request).external_network();
        match(open, held, network, ownNetwork(open->userId));
    });
    return true;
}

void ImportDesk::connectionClosed(std::uint64_t connectionId) {
    // Without this a request whose token never came would stay in the map after its connection is
    // gone.
    waiting_.erase(connectionId);
}

// Tries the person's addresses in order and takes the first account whose login equals one. The
// user's own account is passed over, so an address book that lists the user's own address reports
// that person as a non-member.
const Account* ImportDesk::memberOf(const OMExternalContact& person,
                                    const std::string& userId) const {
    for (const std::string& mail : person.email()) {
        for (const Account& account : accounts_.accounts()) {
            if (account.userId != userId && sameAddress(account.login, mail)) {
                return &account;
            }
        }
    }
    return nullptr;
}

// With three accounts, the user's among them, this gives four people: the two other accounts and
// the two outsiders.
std::vector<OMExternalContact> ImportDesk::ownNetwork(const std::string& userId) const {
    std::vector<OMExternalContact> people;
    for (const Account& account : accounts_.accounts()) {
        if (account.userId != userId) {
            people.push_back(outsider("net-" + account.nickname, account.nickname, account.login));
        }
    }
    // The loop keeps the returned temporary vector alive to its end, so its people can be moved
    // out.
    for (OMExternalContact& person : networkOutsiders()) {
        people.push_back(std::move(person));
    }
    return people;
}

void ImportDesk::match(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                       OMExternalNetwork network, const std::vector<OMExternalContact>& people) {
    const std::string& userId = connection->userId;
    OMPushUp progress;
    auto* scanned = progress.MutableExtension(OMPushUpRoot::contacts_sync_in_progress_push_up);
    // The whole list is handled in one pass, so scanned and total are equal: the single progress
    // push already reports the end.
    scanned->set_nb_scanned_contacts(static_cast<std::int32_t>(people.size()));
    scanned->set_nb_total_contacts(static_cast<std::int32_t>(people.size()));

    OMPushUp found;
    auto* matched = found.MutableExtension(OMPushUpRoot::contacts_matched_push_up);
    matched->set_external_network(network);
    OMPushUp added;
    auto* fresh = added.MutableExtension(OMPushUpRoot::contacts_added_push_up);
    fresh->set_external_network(network);

    OMResponse answer;
    auto* result = answer.MutableExtension(OMResponseRoot::contacts_sync_result_response);
    result->set_external_network(network);
    std::int32_t members = 0;
    std::int32_t newContacts = 0;
    for (const OMExternalContact& person : people) {
        const Account* member = memberOf(person, userId);
        if (!member) {
            *result->add_non_ombrel_contacts() = person;
            continue;
        }
        ++members;
        auto* entry = matched->add_contacts_matched();
        *entry->mutable_short_profile() = shortProfileOf(*member);
        entry->set_external_contact_id(person.id());
        // Asked anew for each person, after makeContacts has run for those before. Every member
        // enters the matched list, but only a new contact also enters the added one.
        if (users_.areContacts(userId, member->userId)) {
            entry->set_is_already_contact(true);
        } else {
            users_.makeContacts(userId, member->userId);
            auto* contact = fresh->add_contacts();
            *contact->mutable_contact() = shortProfileOf(*member);
            contact->mutable_group_id()->set_type(OM_GROUP_TYPE_DEFAULT);
            ++newContacts;
        }
    }
    // Each person counts as a member or a non-member, so those two numbers add up to the scanned
    // one: 4 people with 2 members leave 2 non-members.
    result->set_nb_scanned_contacts(static_cast<std::int32_t>(people.size()));
    result->set_nb_matched_contacts(members);
    result->set_nb_new_matched_contacts(newContacts);
    result->set_nb_non_ombrel_contacts(result->non_ombrel_contacts_size());
    platform::log::info(kTag, "contacts matched: " + std::to_string(people.size()) + " people, " +
                                  std::to_string(members) + " members");
    // The answer goes last, after the pushes. All three pushes are sent even when nobody matched,
    // with empty lists then.
    replier_.push(*connection, progress);
    replier_.push(*connection, found);
    replier_.push(*connection, added);
    replier_.reply(connection, request, std::move(answer));
}

}  // namespace ombrel::server
