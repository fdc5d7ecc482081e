/*
 * Takes requests about contacts to the server and then brings the local objects in line with the
 * answer. Where a request names a member, the id is put in wire form first, so a request without
 * one fails before anything is sent. A failed exchange leaves repositories and events as they were
 * and reaches the caller through `error`, with nullptr where a result was due. Contacts and events
 * are added or removed through a repository, while edits to an existing one are posted as a model
 * change that may run after the handler has returned.
 */
#include "core/handlers/ContactHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/ModelChange.h"
#include "core/model/Groups.h"
#include "core/model/PresenceType.h"
#include "responses/Response.pb.h"

namespace {

// The user id in wire form; none (and `error` set) without one.
std::optional<std::string> wireIdOf(const std::optional<KTGUID>& id, platform::Error* error) {
    if (!id) {
        platform::setError(
            error, requestError(RequestError::InternalFailure, "the request names no member"));
        return std::nullopt;
    }
    return KTGUID::dataWithGUID(id);
}

// A null contact and a contact without an id both give no value, so wireIdOf reports them with the
// same error.
std::optional<KTGUID> userIdOf(const std::shared_ptr<Contact>& contact) {
    return contact ? contact->userId() : std::nullopt;
}

// Sends a one-way request and answers whether the server acknowledged it, the
// error going to the caller.
bool acknowledged(Session& session, const OMRequest& request, platform::Error* error) {
    // A fresh slot holds this request's error alone, so the test below does not depend on whether
    // `error` is null or already carries something.
    platform::Error slot;
    session.request(request, &slot);
    if (slot.isSet()) {
        platform::setError(error, std::move(slot));
        return false;
    }
    return true;
}

// Does nothing without an event, since a request may come without one. The closure keeps the event
// alive by its shared pointer until the posted change runs, and the new type is set between begin
// and commit.
void markEvent(const std::shared_ptr<ReceivedContactEvent>& event, std::int32_t contactType) {
    if (!event) {
        return;
    }
    postModelChange([event, contactType] {
        event->beginUpdate();
        event->setContactType(contactType);
        event->commitUpdate();
    });
}

}  // namespace

std::shared_ptr<ContactsLoadedResult> LoadContactsHandler::handleOnSession(
    Session& session, const LoadContactsRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadContacts(),
                                  OMResponseRoot::contactsLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    // The contacts go into the result only; no repository is touched here. An answer without
    // contacts gives an empty list, whereas nullptr means the request failed.
    auto result = std::make_shared<ContactsLoadedResult>();
    for (const OMContact& contact : answer->contactsList()) {
        result->contacts.push_back(Contact::contactWithProtocolContact(contact, contactFactory()));
    }
    return result;
}

std::shared_ptr<ContactResult> AddContactHandler::handleOnSession(Session& session,
                                                                  const AddContactRequest& request,
                                                                  platform::Error* error) {
    std::optional<std::string> id = wireIdOf(request.userId, error);
    if (!id) {
        return nullptr;
    }
    auto answer = session.request(*RequestBuilder::subscribeContact(*id),
                                  OMResponseRoot::contactSubscribedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    // Stays null when the answer carries no contact. The contact below is built in either case,
    // because Protobuf returns a default message for an unset field.
    std::shared_ptr<ShortProfile> profile =
        answer->hasContact() ? ShortProfile::shortProfileFromProtocolShortProfile(
                                   answer->contact(), shortProfileFactory())
                             : nullptr;
    std::shared_ptr<Contact> contact =
        Contact::fromProtocolShortprofile(answer->contact(), contactFactory());
    // Has to come before the switch, which reads the group back from the contact, and before
    // addObject, so that the contact is stored with its group already set.
    contact->setGroupId(GroupId::groupIdFromProtocolGroupId(answer->groupId()));
    switch (contact->groupId()->type()) {
        // A pending request is kept as an event and not as a contact: for an answered group of
        // kind 2 the event takes the contact's user id and goes to contactEventRepository, while
        // contactRepository stays untouched.
        case Groups::RequestedInApp: {
            auto event = RequestedInAppContactEvent::fromProfile(profile, requestedEventFactory());
            event->setContactId(contact->userId());
            contactEventRepository->addObject(event);
            break;
        }
        case Groups::Default:
        case Groups::User:
            contactRepository->addObject(contact);
            break;
        default:
            break;
    }
    auto result = std::make_shared<ContactResult>();
    result->contact = contact;
    return result;
}

void RemoveContactHandler::handleOnSession(Session& session, const RemoveContactRequest& request,
                                           platform::Error* error) {
    std::optional<std::string> id = wireIdOf(userIdOf(request.contact), error);
    // The test stops at a missing id, so `*id` is read only when there is one.
    if (!id || !acknowledged(session, *RequestBuilder::removeContact(*id), error)) {
        return;
    }
    contactRepository->deleteObject(request.contact);
}

std::shared_ptr<ContactResult> AcceptContactHandler::handleOnSession(
    Session& session, const AcceptContactRequest& request, platform::Error* error) {
    std::optional<std::string> id = wireIdOf(request.contactId, error);
    if (!id) {
        return nullptr;
    }
    auto answer = session.request(*RequestBuilder::acceptContact(*id),
                                  OMResponseRoot::contactSubscriptionAcceptedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    std::shared_ptr<Contact> contact = contactFactory();
    contact->setUserId(guidFromWire(answer->contact().userId()));
    contact->setNickName(answer->contact().profile().nickname());
    contact->setPresence(PresenceType::toPresenceType(answer->contact().presenceStatus()));
    contact->setGroupId(GroupId::withKind(GroupId::toGroupType(answer->groupId().type()),
                                          guidFromWire(answer->groupId().id())));
    // A push may have cached the new contact first: the caller gets the cached one.
    auto kept = std::dynamic_pointer_cast<Contact>(contactRepository->addObject(contact));
    // Reached only once the answer has arrived, so a failed acceptance leaves the event as it was.
    markEvent(request.event, ContactEvent::Accepted);
    auto result = std::make_shared<ContactResult>();
    result->contact = kept ? kept : contact;
    return result;
}

void DeclineContactHandler::handleOnSession(Session& session, const DeclineContactRequest& request,
                                            platform::Error* error) {
    std::optional<std::string> id = wireIdOf(request.userId, error);
    if (id && acknowledged(session, *RequestBuilder::declineContact(*id), error)) {
        markEvent(request.event, ContactEvent::Declined);
    }
}

void CancelInvitationHandler::handleOnSession(Session& session,
                                              const CancelInvitationRequest& request,
                                              platform::Error* error) {
    if (std::optional<std::string> id = wireIdOf(request.contactId, error)) {
        session.request(*RequestBuilder::removeContact(*id), error);
    }
}

void UpdateContactProfileHandler::handleOnSession(Session& session,
                                                  const UpdateContactProfileRequest& request,
                                                  platform::Error* error) {
    const std::shared_ptr<Profile>& profile = request.profile;
    // A null profile is treated as one without an id. Past the check below the profile is
    // therefore known to be non-null, which the calls on it rely on.
    std::optional<std::string> id = wireIdOf(profile ? profile->userId() : std::nullopt, error);
    if (!id) {
        return;
    }
    session.request(*RequestBuilder::updateContactProfileForId(
                        *id, profile->nickName(), profile->country(), profile->city(),
                        profile->company(), profile->jobTitle()),
                    error);
}

void ChangeContactGroupHandler::handleOnSession(Session& session,
                                                const ChangeContactGroupRequest& request,
                                                platform::Error* error) {
    std::optional<std::string> id = wireIdOf(userIdOf(request.contact), error);
    if (!id) {
        return;
    }
    // Checked before sending, because the group is dereferenced for the wire request. A request
    // lacking both member and group reports the member.
    if (!request.wantedGroupid) {
        platform::setError(
            error, requestError(RequestError::InternalFailure, "the request names no group"));
        return;
    }
    const GroupId& wanted = *request.wantedGroupid;
    if (!acknowledged(session,
                      *RequestBuilder::changeContactGroup(*id, KTGUID::dataWithGUID(wanted.grpId()),
                                                          GroupId::toOMGroupType(wanted.type())),
                      error)) {
        return;
    }
    // Captures the contact and group pointers by value, because the request is only a reference
    // here and may be gone when the change runs. The contact is non-null, since an id was read
    // from it above.
    postModelChange([contact = request.contact, group = request.wantedGroupid] {
        contact->beginUpdate();
        contact->setGroupId(group);
        contact->commitUpdate();
    });
}
