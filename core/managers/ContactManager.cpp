/*
 * Keeps the client's contacts, contact events and favourites in step with the server's pushes.
 * Each handler is registered by declarePushHandlers, turns the ids or objects of its push into
 * model objects, and then changes a repository, updates a stored contact in place, calls the
 * delegates or publishes an event on the bus. Contacts and contact events are both looked up by
 * the wire id of a user, so one id in a push can lead to either. Changes to a stored contact sit
 * between beginUpdate and commitUpdate, which groups them into one update. Bus events drive the
 * rest: a closed connection flushes three repositories, and a deleted group sends its contacts to
 * the default group.
 */
#include "core/managers/ContactManager.h"

#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/connection/events/ContactsMatchedMonitorEvent.h"
#include "core/connection/events/ContactsSyncInProgressMonitorEvent.h"
#include "core/connection/events/GroupDeletedMonitorevent.h"
#include "core/model/Group.h"
#include "core/model/Groups.h"
#include "core/model/PresenceType.h"
#include "platform/log/Log.h"

namespace {

constexpr std::string_view kTag = "ContactManager";

// Turns the id bytes of a push into the text form the repositories are searched by. Bytes that
// give no guid yield nullopt, which the lookups below treat like an id that is not found.
std::optional<std::string> idTextOfWire(const std::string& wireId) {
    OptionalGuid id = guidFromWire(wireId);
    return id ? std::optional<std::string>(id->string()) : std::nullopt;
}

}  // namespace

void ContactManager::declarePushHandlers() {
    handles(&ContactManager::handleOMPresenceUpdatedPushUp);
    handles(&ContactManager::handleOMProfileUpdatedPushUp);
    handles(&ContactManager::handleOMContactSubscriptionReceivedPushUp);
    handles(&ContactManager::handleOMContactSubscriptionAcceptedPushUp);
    handles(&ContactManager::handleOMAvatarUpdatedPushUp);
    handles(&ContactManager::handleOMOwnContactGroupChangedPushUp);
    handles(&ContactManager::handleOMOwnContactRemovedPushUp);
    handles(&ContactManager::handleOMUserRegisteredPushUp);
    handles(&ContactManager::handleOMOwnContactSubscriptionAcceptedPushUp);
    handles(&ContactManager::handleOMOwnContactSubscriptionDeclinedPushUp);
    handles(&ContactManager::handleOMContactsAddedPushUp);
    handles(&ContactManager::handleOMContactsMatchedPushUp);
    handles(&ContactManager::handleOMExternalContactRegisteredPushUp);
    handles(&ContactManager::handleOMContactsSyncInProgressPushUp);
    handles(&ContactManager::handleOMContactsSuggestionPushUp);
    handles(&ContactManager::handleOMFavoritesUpdatedPushUp);
    handles(&ContactManager::handleOMOwnExternalInvitationsSentPushUp);
}

// Extends the base's list instead of replacing it, so the events that BaseManager itself follows
// still arrive. A type tested in eventBus has to be listed here or by the base.
std::vector<std::string> ContactManager::followedEventTypes() const {
    std::vector<std::string> types = BaseManager::followedEventTypes();
    types.emplace_back(ConnectionClosedMonitorEvent::classEventType());
    types.emplace_back(GroupDeletedMonitorevent::classEventType());
    return types;
}

// The base handles the event first, whatever its type. At a closed connection the contacts,
// favourites and address book are flushed; contact events and groups are left alone here.
void ContactManager::eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) {
    BaseManager::eventBus(bus, event);
    if (event->eventType() == ConnectionClosedMonitorEvent::classEventType()) {
        contactRepository->flush();
        favoriteRepository->flush();
        addressBookRepository->flush();
    } else if (auto deleted = std::dynamic_pointer_cast<const GroupDeletedMonitorevent>(event)) {
        if (deleted->group) {
            // The empty delegate means that nobody is told how the resulting group changes went.
            moveContactsToDefaultGroup(*contactRepository, *deleted->group, {});
        }
    }
}

// Works only on its arguments. Contacts are matched by the value of their group id, so the Group
// object passed in need not be the instance they were loaded with. Contacts without a group are
// left as they are, and a group without an id moves nobody.
void ContactManager::moveContactsToDefaultGroup(
    ContactRepository& contacts, const Group& group,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    if (!group.groupId()) {
        return;
    }
    for (const auto& object : contacts.getAllObjects()) {
        auto contact = std::dynamic_pointer_cast<Contact>(object);
        if (contact && contact->groupId() && contact->groupId()->isEqual(*group.groupId())) {
            // Goes through changeGroup, which takes the delegate of an asynchronous request,
            // whereas the push handlers use setGroupId to record a change the server has already
            // announced.
            contact->changeGroup(Groups::defaultGroupId(), delegate);
        }
    }
}

std::int32_t ContactManager::getFromStatus(std::int32_t presenceStatus) {
    return PresenceType::toPresenceType(presenceStatus);
}

void ContactManager::doAddContact(const std::shared_ptr<Contact>& contact) {
    if (contact) {
        contactRepository->addObject(contact);
    }
}

// Gives null both for an unreadable id and for an unknown contact, so callers need a single check.
std::shared_ptr<Contact> ContactManager::contactOfWireId(const std::string& wireId) const {
    std::optional<std::string> id = idTextOfWire(wireId);
    return id ? contactRepository->contactWithId(*id) : nullptr;
}

// Contact events are found by the id of the user they concern: the handlers pass a contact's user
// id here, not an id of the event's own.
std::shared_ptr<ContactEvent> ContactManager::eventOfWireId(const std::string& wireId) const {
    std::optional<std::string> id = idTextOfWire(wireId);
    return id ? contactEventRepository->eventWithId(*id) : nullptr;
}

// Finds a group only if it is already in the repository; null otherwise, also when the id is
// unreadable. Callers must have an answer for a group that is not loaded.
std::shared_ptr<Group> ContactManager::groupOf(const OMGroupId& groupId) const {
    std::optional<std::string> id = idTextOfWire(groupId.id());
    return id ? std::dynamic_pointer_cast<Group>(groupRepository->objectWithId(*id)) : nullptr;
}

void ContactManager::handleOMPresenceUpdatedPushUp(const OMPresenceUpdatedPushUp& push) {
    auto contact = contactOfWireId(push.userId());
    if (!contact) {
        return;
    }
    const std::int32_t presence = getFromStatus(push.presenceStatus());
    contact->beginUpdate();
    contact->setPresence(presence);
    // Presence is held on the contact and again on its profile. Both are set within one update so
    // that the two copies agree when it is committed.
    if (contact->profile()) {
        contact->profile()->setPresence(presence);
    }
    contact->commitUpdate();
}

void ContactManager::handleOMProfileUpdatedPushUp(const OMProfileUpdatedPushUp& push) {
    auto contact = contactOfWireId(push.userId());
    if (!contact) {
        return;
    }
    // Read before the profile is replaced, because the new profile is given this presence. The
    // user id and login are likewise carried over from the contact, so the push replaces the other
    // profile data without changing who the contact is.
    const std::int32_t kept = contact->effectivePresence();
    contact->beginUpdate();
    auto profile = Profile::profileFromProtocolProfile(push.profile(), profileFactory());
    profile->setUserId(contact->userId());
    profile->setLogin(contact->login());
    profile->setPresence(kept);
    contact->setProfile(profile);
    contact->commitUpdate();
}

void ContactManager::handleOMContactSubscriptionReceivedPushUp(
    const OMContactSubscriptionReceivedPushUp& push) {
    auto event = ReceivedContactEvent::fromContactSubscription(push, receivedEventFactory(),
                                                               shortProfileFactory());
    KTIdentifierValue identifier = event->identifier();
    // The identifier is the key for the lookup below, so an event without one is dropped before it
    // reaches the repository or the delegates.
    if (std::holds_alternative<std::monostate>(identifier)) {
        platform::log::warning(kTag, "a contact request without a sender id is dropped");
        return;
    }
    contactEventRepository->addObject(event);
    // Read back from the repository, so the delegates receive the instance held there under this
    // identifier rather than the one just built.
    auto stored = contactEventRepository->eventWithId(identifier);
    notifyDelegates(
        [&](ContactManagerDelegate& delegate) { delegate.contactInvitationReceived(stored); });
}

void ContactManager::handleOMContactSubscriptionAcceptedPushUp(
    const OMContactSubscriptionAcceptedPushUp& push) {
    // A contact already held is kept as it is; adding one built from the short profile could
    // displace the fuller data it has.
    if (!contactOfWireId(push.contact().userId())) {
        doAddContact(Contact::fromProtocolShortprofile(push.contact(), contactFactory()));
    }
}

void ContactManager::handleOMAvatarUpdatedPushUp(const OMAvatarUpdatedPushUp& push) {
    auto contact = contactOfWireId(push.userId());
    if (!contact) {
        return;
    }
    contact->beginUpdate();
    if (contact->profile()) {
        contact->profile()->setPhotoId(guidFromWire(push.photoId()));
    }
    // The photo id changes on the profile, not on the contact, so the contact has to name the
    // changed property itself. This happens even when there is no profile to update.
    contact->notifyUpdateOnProperty("Avatar");
    contact->commitUpdate();
}

void ContactManager::handleOMOwnContactGroupChangedPushUp(
    const OMOwnContactGroupChangedPushUp& push) {
    // The group's id comes from the push itself: a group not loaded yet must not
    // leave the contacts without a group.
    auto cached = groupOf(push.groupId());
    // Ids that match no stored contact are skipped one by one, so the others in the list still
    // change group.
    for (const std::string& wireId : push.contactIdList()) {
        auto contact = contactOfWireId(wireId);
        if (!contact) {
            continue;
        }
        contact->beginUpdate();
        // With the group loaded, the contacts take its own id object; otherwise an id is built
        // from the push.
        contact->setGroupId(cached && cached->groupId()
                                ? cached->groupId()
                                : GroupId::groupIdFromProtocolGroupId(push.groupId()));
        contact->commitUpdate();
    }
}

// Removing a contact that is not held does nothing, so a repeated push is harmless.
void ContactManager::handleOMOwnContactRemovedPushUp(const OMOwnContactRemovedPushUp& push) {
    if (auto contact = contactOfWireId(push.contactId())) {
        contactRepository->deleteObject(contact);
    }
}

void ContactManager::handleOMUserRegisteredPushUp(const OMUserRegisteredPushUp& push) {
    doAddContact(Contact::fromUserRegisteredPush(push, contactFactory()));
}

// Makes sure the contact exists, then puts it in its group, and only then tells the delegates, who
// therefore find the contact in place when they are called.
void ContactManager::handleOMOwnContactSubscriptionAcceptedPushUp(
    const OMOwnContactSubscriptionAcceptedPushUp& push) {
    auto contact = contactOfWireId(push.contact().userId());
    if (!contact) {
        contact = Contact::fromProtocolOwnAcceptedPushUp(push, contactFactory(), profileFactory());
        contact->beginUpdate();
        // The new contact enters the repository without a profile. The silent commit comes before
        // doAddContact, so clearing the profile is not announced as a change.
        contact->setProfile(nullptr);
        contact->commitSilentUpdate();
        doAddContact(contact);
    }
    // The default group is looked up by its fixed identifier and not by the id in the push; any
    // other type is looked up by the pushed id. If no group is found, the contact's group is left
    // unchanged.
    std::shared_ptr<Group> group =
        static_cast<std::int32_t>(push.groupId().type()) != Groups::Default
            ? groupOf(push.groupId())
            : std::dynamic_pointer_cast<Group>(
                  groupRepository->objectWithId(std::string(Group::kDefaultGroupIdentifier)));
    if (group && group->groupId()) {
        contact->beginUpdate();
        contact->setGroupId(group->groupId());
        contact->commitUpdate();
    }
    // May be null when no event is stored for this user; the delegates are called all the same and
    // must accept that.
    auto event = eventOfWireId(push.contact().userId());
    notifyDelegates(
        [&](ContactManagerDelegate& delegate) { delegate.contactInvitationDidAccepted(event); });
}

// Only reports the refusal: neither the contact nor the stored event is changed here. As with an
// acceptance, the event passed on may be null.
void ContactManager::handleOMOwnContactSubscriptionDeclinedPushUp(
    const OMOwnContactSubscriptionDeclinedPushUp& push) {
    auto event = eventOfWireId(push.contactId());
    notifyDelegates(
        [&](ContactManagerDelegate& delegate) { delegate.contactInvitationDidDeclined(event); });
}

void ContactManager::handleOMContactsAddedPushUp(const OMContactsAddedPushUp& push) {
    for (const auto& added : push.contactsList()) {
        doAddContact(Contact::fromProtocolContactAddedPushUpContact(added, contactFactory()));
    }
}

// Splits the matches by whether the server already counts them as contacts, keeping their order:
// flags true, false, true give two known and one fresh. The contacts built here are only
// published, not stored, and the event takes the fresh list first.
void ContactManager::handleOMContactsMatchedPushUp(const OMContactsMatchedPushUp& push) {
    ContactsMatchedMonitorEvent::Contacts fresh;
    ContactsMatchedMonitorEvent::Contacts known;
    for (const OMContactMatched& matched : push.contactsMatchedList()) {
        auto contact = Contact::fromProtocolContactMatched(matched, contactFactory());
        (matched.isAlreadyContact() ? known : fresh).push_back(contact);
    }
    if (bus) {
        bus->publishEvent(std::make_shared<const ContactsMatchedMonitorEvent>(
            std::move(fresh), std::move(known),
            ContactSourceConverter::contactSourceFromExternalNetwork(push.externalNetwork())));
    }
}

// Swaps an invitation sent to an outside contact for an event about the registered user. The old
// entry is matched by external id and the search ends at the first hit. The new event is added
// even if no old one was found.
void ContactManager::handleOMExternalContactRegisteredPushUp(
    const OMExternalContactRegisteredPushUp& push) {
    std::optional<std::string> oldId = idTextOfWire(push.oldExternalContact().guid());
    if (oldId) {
        for (const auto& object : contactEventRepository->getAllObjects()) {
            auto invited = std::dynamic_pointer_cast<ExternalContactRequestedEvent>(object);
            if (invited && invited->externalContact() && invited->externalContact()->externalId() &&
                invited->externalContact()->externalId()->string() == *oldId) {
                contactEventRepository->deleteObject(invited);
                break;
            }
        }
    }
    contactEventRepository->addObject(RequestedInAppContactEvent::fromContactRegistered(
        push, requestedEventFactory(), shortProfileFactory()));
}

void ContactManager::handleOMContactsSyncInProgressPushUp(
    const OMContactsSyncInProgressPushUp& push) {
    if (bus) {
        bus->publishEvent(std::make_shared<const ContactsSyncInProgressMonitorEvent>(
            push.nbScannedContacts(), push.nbTotalContacts()));
    }
}

// The suggestions go to the delegates only and are not stored; a delegate that needs them later
// has to keep them.
void ContactManager::handleOMContactsSuggestionPushUp(const OMContactsSuggestionPushUp& push) {
    std::vector<std::shared_ptr<ShortProfile>> profiles;
    for (const OMShortProfile& suggested : push.suggestedContactsList()) {
        profiles.push_back(
            ShortProfile::shortProfileFromProtocolShortProfile(suggested, shortProfileFactory()));
    }
    notifyDelegates(
        [&](ContactManagerDelegate& delegate) { delegate.contactSuggestionReceived(profiles); });
}

void ContactManager::handleOMFavoritesUpdatedPushUp(const OMFavoritesUpdatedPushUp& push) {
    std::vector<std::shared_ptr<Favorite>> favorites;
    for (const OMFavorite& favorite : push.favoritesList()) {
        favorites.push_back(Favorite::favoriteWithProtocolFavorite(favorite, favoriteFactory()));
    }
    // The pushed list replaces the stored favourites as a whole, so an empty push leaves none. The
    // favourites are resolved against the contacts first, which makes the result depend on the
    // contacts held at this moment.
    favoriteRepository->replaceFavorites(
        FavoriteRepository::resolvedFavorites(std::move(favorites), *contactRepository));
}

// Stores one event per invitation sent. These are the entries that
// handleOMExternalContactRegisteredPushUp later searches by external id when the invited person
// registers.
void ContactManager::handleOMOwnExternalInvitationsSentPushUp(
    const OMOwnExternalInvitationsSentPushUp& push) {
    for (const auto& sent : push.externalContactRequestedEventList()) {
        contactEventRepository->addObject(ExternalContactRequestedEvent::fromProtocol(
            sent, externalEventFactory(), externalContactFactory()));
    }
}
