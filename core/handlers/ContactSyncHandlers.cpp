/*
 * Has the server match address book entries or an external network against its members, and asks
 * it to remove a subscription to an external contact. Both synchronisations receive the same kind
 * of answer: shared code copies the counts, then each handler fills the list of non-members in its
 * own form. They wait with separate timeouts from the settings. The network synchronisation also
 * wraps the base class's request handling, so that it can clean up after a reported failure.
 */
#include "core/handlers/ContactSyncHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/model/AddressBookPerson.h"
#include "responses/Response.pb.h"

#include <string>
#include <vector>

namespace {

// The counts of the answer; the non-members are each caller's.
std::shared_ptr<ContactSyncResult> countsOf(const OMContactsSyncResultResponse& answer) {
    // The counts are the server's own figures and are not derived from the length of the list of
    // non-members.
    auto result = std::make_shared<ContactSyncResult>();
    result->externalNetwork = answer.externalNetwork();
    result->scannedContactsCount = answer.nbScannedContacts();
    result->nonOmbrelContactsCount = answer.nbNonOmbrelContacts();
    result->matchedContactsCount = answer.nbMatchedContacts();
    result->newContactsCount = answer.nbNewMatchedContacts();
    return result;
}

}  // namespace

std::shared_ptr<ContactSyncResult> AddressBookContactSyncHandler::handleOnSession(
    Session& session, const AddressBookContactSyncRequest& request, platform::Error* error) {
    std::vector<std::shared_ptr<const OMExternalContact>> contacts;
    // The full size is an upper bound, because null persons are skipped: three entries with one
    // null reserve three places and send two contacts.
    contacts.reserve(request.contactsList.size());
    for (const auto& person : request.contactsList) {
        if (person) {
            contacts.push_back(RequestBuilder::addressBookContactWithEmails(
                person->emails(), person->name(), std::to_string(person->syncId()),
                person->phonesNumber()));
        }
    }
    auto answer = session.request(
        *RequestBuilder::addressBookContactSync(contacts, request.countryCode),
        OMResponseRoot::contactsSyncResultResponse(), settings->addressBookSyncTimeout, error);
    if (!answer) {
        return nullptr;
    }
    auto result = countsOf(*answer);
    for (const OMExternalContact& contact : answer->nonOmbrelContactsList()) {
        result->nonOmbrelContactsList.emplace_back(
            ExternalContact::fromProtocolExternalContact(contact, externalContactFactory()));
    }
    return result;
}

std::shared_ptr<ContactSyncResult> ExternalContactSyncHandler::handleRequest(
    const ExternalContactSyncRequest& request, platform::Error* error) {
    // The base class does the work and reports into a separate slot, so a failure is noticed
    // whatever the caller passed as `error`.
    platform::Error slot;
    auto result = TwoWayHandler::handleRequest(request, &slot);
    if (slot.isSet()) {
        // Runs on any reported error and asks for all cookies to be deleted, not just those of the
        // requested network. A result returned beside the error is dropped.
        cookieStore->deleteAllCookies();
        userDefaults->synchronize(nullptr);
        platform::setError(error, std::move(slot));
        return nullptr;
    }
    return result;
}

std::shared_ptr<ContactSyncResult> ExternalContactSyncHandler::handleOnSession(
    Session& session, const ExternalContactSyncRequest& request, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::externalContactSync(request.externalNetwork),
                                  OMResponseRoot::contactsSyncResultResponse(),
                                  settings->externalNetworkSyncTimeout, error);
    if (!answer) {
        return nullptr;
    }
    auto result = countsOf(*answer);
    for (const OMExternalContact& contact : answer->nonOmbrelContactsList()) {
        // The message is copied because the answer may not outlive this method. The list holds
        // protocol messages here but ExternalContact objects after an address book
        // synchronisation, so its readers must handle both.
        result->nonOmbrelContactsList.emplace_back(
            std::make_shared<const OMExternalContact>(contact));
    }
    return result;
}

void RemoveExternalContactSubscriptionHandler::handleOnSession(
    Session& session, const RemoveExternalContactSubscriptionRequest& request,
    platform::Error* error) {
    const auto& contact = request.externalContact;
    // The pointer is tested before externalId is read through it, and a request failing either
    // test sends nothing.
    if (!contact || !contact->externalId()) {
        platform::setError(error, requestError(RequestError::InternalFailure,
                                               "the request names no external contact"));
        return;
    }
    session.request(*RequestBuilder::removeExternalContactSubscriptionWithContactId(
                        KTGUID::dataWithGUID(contact->externalId()), contact->nickName()),
                    error);
}
