/*
 * Serves contacts and favourites from their repositories and sends everything that needs the
 * server as requests. A load either returns the held objects or leaves the answer to the delegate.
 * preloadData builds on this with the service as its own delegate: either it finds the contacts
 * loaded and asks for their profiles, or the success callback does so when they arrive. That path
 * needs the service to be owned by a shared_ptr.
 */
#include "core/services/ContactService.h"

#include "core/model/Contact.h"
#include "core/model/Favorite.h"
#include "core/model/Groups.h"
#include "core/requests/ProfileRequests.h"

namespace {

// Narrows repository objects to T, keeping their order. Objects of another class and null ones are
// dropped, so callers can use each entry without a null check.
template <typename T>
std::vector<std::shared_ptr<T>> objectsOfClass(const KTCacheConnector::Objects& objects) {
    std::vector<std::shared_ptr<T>> typed;
    for (const auto& object : objects) {
        if (auto one = std::dynamic_pointer_cast<T>(object)) {
            typed.push_back(std::move(one));
        }
    }
    return typed;
}

}  // namespace

std::optional<ContactService::Contacts> ContactService::loadContacts(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // Both names have one behaviour, so a change to loadAsyncContacts also reaches preloadData,
    // which loads through this method.
    return loadAsyncContacts(delegate);
}

std::optional<ContactService::Contacts> ContactService::loadAsyncContacts(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto objects = contactRepository->getAllObjects(delegate);
    // No value means not loaded yet, whereas an empty list means loaded with no contacts; callers
    // must keep the two apart.
    if (!objects) {
        return std::nullopt;
    }
    return objectsOfClass<Contact>(*objects);
}

std::optional<ContactService::Favorites> ContactService::loadFavorites(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto objects = favoriteRepository->getAllObjects(delegate);
    if (!objects) {
        return std::nullopt;
    }
    return objectsOfClass<Favorite>(*objects);
}

std::shared_ptr<Contact> ContactService::contactWithId(const std::string& identifier) {
    return contactRepository->contactWithId(identifier);
}

bool ContactService::isFriendWithUser(const KTGUID& userId) {
    auto contact = contactRepository->contactWithId(userId.string());
    // A contact in the deleted group can still be found in the repository, so finding it is not
    // enough. A contact may have no group id; isDeletedGroup then receives a null pointer and its
    // answer decides.
    return contact && !Groups::isDeletedGroup(contact->groupId().get());
}

void ContactService::registerContactsDelegate(
    const std::weak_ptr<KTCacheObjectDelegate>& observer) {
    contactRepository->addObjectsDelegate(observer);
}

void ContactService::unregisterContactsDelegate(const KTCacheObjectDelegate* observer) {
    contactRepository->removeObjectDelegate(observer);
}

void ContactService::registerFavoritesDelegate(
    const std::weak_ptr<KTCacheObjectDelegate>& observer) {
    favoriteRepository->addObjectsDelegate(observer);
}

void ContactService::unregisterFavoritesDelegate(const KTCacheObjectDelegate* observer) {
    favoriteRepository->removeObjectDelegate(observer);
}

KTRequestIdentifier ContactService::addContact(
    const KTGUID& userId, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<AddContactRequest>();
    request->userId = userId;
    return processAsyncRequest(request, delegate);
}

KTRequestIdentifier ContactService::searchByMail(
    const std::string& mail, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<SearchContactByMailRequest>();
    request->mail = mail;
    return processAsyncRequest(request, delegate);
}

KTRequestIdentifier ContactService::searchByFullname(
    const std::string& text, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<SearchContactsRequest>();
    request->fullName = text;
    // pageCount is the index of the page, from 0, and not a number of pages. With 12 matches this
    // asks for the first 5, and the other 7 are out of reach of this method.
    request->pageSize = 5;
    request->pageCount = 0;
    return processAsyncRequest(request, delegate);
}

void ContactService::loadProfiles(const std::vector<std::string>& identifiers,
                                  const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<LoadProfilesRequest>();
    for (const std::string& identifier : identifiers) {
        // A text for which guidRef gives nothing is skipped without stopping the rest: three texts
        // with one such among them make a request for two users. When none is left, the request
        // still goes out with an empty list.
        if (auto id = KTGUID::guidRef(identifier)) {
            request->userIds.push_back(KTGUID::dataWithGUID(id));
        }
    }
    executor->dispatchBaseAsync(request, delegate);
}

void ContactService::moveContactsInDefaultgroupFromGroup(
    const Group& group, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // Without an id there is nothing to compare with, and the loop below dereferences it
    // unchecked.
    if (!group.groupId()) {
        return;
    }
    // This call takes no delegate, so contacts not held at this moment are not moved later. The
    // loop runs over a list of its own, which stays intact if a move changes the repository.
    for (const auto& contact : objectsOfClass<Contact>(contactRepository->getAllObjects())) {
        if (contact->groupId() && contact->groupId()->isEqual(*group.groupId())) {
            // Three matching contacts make three separate calls with the same delegate, and
            // nothing here marks the last of them or undoes earlier ones if one fails.
            contact->changeGroup(Groups::defaultGroupId(), delegate);
        }
    }
}

KTRequestIdentifier ContactService::syncContactsWithAddressBook(
    const std::vector<std::shared_ptr<AddressBookPerson>>& persons, const std::string& countryCode,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<AddressBookContactSyncRequest>();
    request->contactsList = persons;
    request->countryCode = countryCode;
    return processAsyncRequest(request, delegate);
}

KTRequestIdentifier ContactService::syncContactsWithExternalNetwork(
    std::int32_t externalNetwork, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<ExternalContactSyncRequest>();
    request->externalNetwork = externalNetwork;
    return processAsyncRequest(request, delegate);
}

void ContactService::sendMailInvitations(
    const std::vector<std::shared_ptr<ExternalInvitation>>& mails, const std::string& customText,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<SendMailInvitationsRequest>();
    request->mails = mails;
    request->customText = customText;
    // Goes to the executor directly, so unlike the searches the caller gets no identifier to match
    // the answer with.
    executor->dispatchBaseAsync(request, delegate);
}

void ContactService::sendSmsInvitations(
    const std::vector<std::shared_ptr<ExternalInvitation>>& phones, const std::string& countryCode,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<SendSmsInvitationsRequest>();
    request->phones = phones;
    request->countryCode = countryCode;
    executor->dispatchBaseAsync(request, delegate);
}

void ContactService::preloadData() {
    // With no value, the work here is over: the service is now waiting as the delegate, and
    // requestWithIdDidSucceedWithResult asks for the profiles once the contacts arrive.
    if (auto contacts = loadContacts(self())) {
        // Loaded already: the profiles are asked for at once.
        std::vector<std::string> identifiers;
        for (const auto& contact : *contacts) {
            if (auto id = contact->userId()) {
                identifiers.push_back(id->string());
            }
        }
        loadProfiles(identifiers, self());
    }
}

void ContactService::requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                                       const std::any& result) {
    // The profile requests also name this service as delegate, so their answers come here too.
    // This check ends the chain after one round.
    if (identifier.requestType() != ContactRepository::loadType()) {
        return;
    }
    // The pointer form of any_cast gives null instead of throwing when the result holds another
    // type, and the dynamic cast then turns away other responses.
    const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result);
    auto loaded = response ? std::dynamic_pointer_cast<ContactsLoadedResult>(*response) : nullptr;
    if (!loaded) {
        return;
    }
    std::vector<std::string> identifiers;
    for (const auto& contact : loaded->contacts) {
        // This list comes straight from the response and not through objectsOfClass, so an entry
        // may be null.
        if (contact && contact->userId()) {
            identifiers.push_back(contact->userId()->string());
        }
    }
    loadProfiles(identifiers, self());
}

std::weak_ptr<KTAsyncRequestDelegate> ContactService::self() {
    // shared_from_this throws when no shared_ptr owns the service, which rules out calls from the
    // constructor. Being weak, the pointer leaves the service's lifetime to its owners; if it goes
    // before the contacts arrive, no profiles are asked for.
    return std::static_pointer_cast<KTAsyncRequestDelegate>(shared_from_this());
}
