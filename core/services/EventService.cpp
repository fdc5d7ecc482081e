/*
 * Reads events and contact events from their two repositories through one shared template, and
 * clears events by sending a request. Clearing changes neither repository here; the delegate hears
 * only how the request went. Observers are registered separately for the two kinds, so a screen
 * showing both must register and unregister twice.
 */
#include "core/services/EventService.h"

#include "core/model/ContactEvent.h"
#include "core/model/Event.h"

namespace {

// An absent result means the load has not finished, an empty one that it gave nothing of class T.
// Null objects fail the cast and are left out as well.
template <typename T>
std::optional<std::vector<std::shared_ptr<T>>> loadedOfClass(
    KTCacheConnector& repository, const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto objects = repository.getAllObjects(delegate);
    if (!objects) {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<T>> typed;
    for (const auto& object : *objects) {
        if (auto one = std::dynamic_pointer_cast<T>(object)) {
            typed.push_back(std::move(one));
        }
    }
    return typed;
}

}  // namespace

std::optional<std::vector<std::shared_ptr<Event>>> EventService::loadEvents(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // The repository is dereferenced before the call, so it must have been injected by then.
    return loadedOfClass<Event>(*eventRepository, delegate);
}

std::optional<std::vector<std::shared_ptr<ContactEvent>>> EventService::loadContactEvents(
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    return loadedOfClass<ContactEvent>(*contactEventRepository, delegate);
}

void EventService::clearEventsOfType(std::int32_t badgeType,
                                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<ClearEventsRequest>();
    request->badgeType = badgeType;
    executor->dispatchOneWayAsync(request, delegate);
}

void EventService::clearEvents(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    // The same request as a clear by type, with 0 as the badge type, so the request type does not
    // tell a delegate which of the two was called.
    clearEventsOfType(0, delegate);
}

bool EventService::hasInvitedUser(const KTGUID& userId) {
    // Contact events are looked up by the text of the user id. Only presence counts, not what the
    // event says, and with no delegate given, a missing event is simply false with no later
    // callback.
    return contactEventRepository->objectWithId(userId.string()) != nullptr;
}

void EventService::registerEventsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer) {
    eventRepository->addObjectsDelegate(observer);
}

void EventService::unregisterEventsDelegate(const KTCacheObjectDelegate* observer) {
    eventRepository->removeObjectDelegate(observer);
}

void EventService::registerContactEventsDelegate(
    const std::weak_ptr<KTCacheObjectDelegate>& observer) {
    contactEventRepository->addObjectsDelegate(observer);
}

void EventService::unregisterContactEventsDelegate(const KTCacheObjectDelegate* observer) {
    contactEventRepository->removeObjectDelegate(observer);
}
