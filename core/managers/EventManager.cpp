/*
 * Applies pushes to two separate caches: feed events in eventRepository and contact-request events
 * in contactEventRepository. For updates, deletions and answers, the wire id goes through
 * guidFromWire, and its string form is the key of the lookup. The accepted and declined pushes all
 * end in markEvent, which changes only an event already stored, so an answer that comes before its
 * request is stored has no effect.
 */
#include "core/managers/EventManager.h"

#include "core/model/EventMapper.h"

void EventManager::declarePushHandlers() {
    handles(&EventManager::handleOMOwnContactSubscriptionAcceptedPushUp);
    handles(&EventManager::handleOMOwnContactSubscriptionDeclinedPushUp);
    handles(&EventManager::handleOMContactSubscriptionAcceptedPushUp);
    handles(&EventManager::handleOMOwnContactSubscribedPushUp);
    handles(&EventManager::handleOMEventAddedPushUp);
    handles(&EventManager::handleOMEventDeletedPushUp);
    handles(&EventManager::handleOMEventUpdatedPushUp);
}

void EventManager::handleOMEventAddedPushUp(const OMEventAddedPushUp& push) {
    for (const OMEvent& added : push.eventAddedList()) {
        // Unlike the update and delete loops, this one neither checks the id nor looks for a
        // cached event first; each entry is handed to the repository as mapped.
        eventRepository->addObject(EventMapper::eventWithProtocolEvent(added, eventFactory()));
    }
}

void EventManager::handleOMEventUpdatedPushUp(const OMEventUpdatedPushUp& push) {
    for (const OMEvent& updated : push.eventUpdatedList()) {
        OptionalGuid id = guidFromWire(updated.id());
        // An unusable id skips this entry only; the rest of the list is still applied.
        if (!id) {
            continue;
        }
        // An update of an event that is not cached is dropped, not turned into an add.
        if (auto event = eventRepository->eventWithId(id->string())) {
            EventMapper::updateEvent(*event, updated);
        }
    }
}

void EventManager::handleOMEventDeletedPushUp(const OMEventDeletedPushUp& push) {
    for (const std::string& wireId : push.eventIdsList()) {
        OptionalGuid id = guidFromWire(wireId);
        if (!id) {
            continue;
        }
        if (auto event = eventRepository->eventWithId(id->string())) {
            eventRepository->deleteObject(event);
        }
    }
}

void EventManager::handleOMOwnContactSubscribedPushUp(const OMOwnContactSubscribedPushUp& push) {
    doAddEvent(
        RequestedInAppContactEvent::fromPush(push, requestedEventFactory(), shortProfileFactory()));
}

void EventManager::handleOMOwnContactSubscriptionAcceptedPushUp(
    const OMOwnContactSubscriptionAcceptedPushUp& push) {
    markEvent(push.contact().userId(), ContactEvent::Accepted);
}

void EventManager::handleOMOwnContactSubscriptionDeclinedPushUp(
    const OMOwnContactSubscriptionDeclinedPushUp& push) {
    markEvent(push.contactId(), ContactEvent::Declined);
}

void EventManager::handleOMContactSubscriptionAcceptedPushUp(
    const OMContactSubscriptionAcceptedPushUp& push) {
    markEvent(push.contact().userId(), ContactEvent::Accepted);
}

void EventManager::markEvent(const std::string& wireId, std::int32_t contactType) {
    if (auto event = doGetReceivedContactEvent(guidFromWire(wireId))) {
        event->beginUpdate();
        event->setContactType(contactType);
        event->commitUpdate();
    }
}

void EventManager::doAddEvent(const std::shared_ptr<ContactEvent>& event) {
    // The contact id is optional and is dereferenced below, so an event without one has to leave
    // here.
    if (!event || !event->contactId()) {
        return;
    }
    // The first event stored for a member wins: a second request push for the same member is
    // discarded, and the stored event keeps its contact type.
    if (!contactEventRepository->eventWithId(event->contactId()->string())) {
        contactEventRepository->addObject(event);
    }
}

std::shared_ptr<ContactEvent> EventManager::doGetRequestedContactEvent(const OptionalGuid& id) {
    return id ? contactEventRepository->eventWithId(id->string()) : nullptr;
}

std::shared_ptr<ContactEvent> EventManager::doGetReceivedContactEvent(const OptionalGuid& id) {
    // Received and requested events share one repository and one key, so the two lookups are the
    // same.
    return doGetRequestedContactEvent(id);
}
