#pragma once

#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/EventRepository.h"
#include "core/services/MessagingService.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTCacheObjectDelegate.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <optional>
#include <vector>

class ContactEvent;
class Event;

// What screens call for the activity feed and the contact events.
class EventService : public MessagingService {
  public:
    static void declareInjections(platform::di::Injections<EventService>& in) {
        in.inherit<MessagingService>();
        in.property("contactEventRepository", &EventService::contactEventRepository);
        in.property("eventRepository", &EventService::eventRepository);
    }

    // The cached events when loaded; otherwise none, and `delegate` later hears
    // the EventsLoadedResult.
    std::optional<std::vector<std::shared_ptr<Event>>> loadEvents(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The same for the contact events (a ContactEventsLoadedResult).
    std::optional<std::vector<std::shared_ptr<ContactEvent>>> loadContactEvents(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Tells the server the events of that badge type are read.
    void clearEventsOfType(std::int32_t badgeType,
                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void clearEvents(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Whether a contact event of that member is cached.
    bool hasInvitedUser(const KTGUID& userId);

    void registerEventsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer);
    void unregisterEventsDelegate(const KTCacheObjectDelegate* observer);
    void registerContactEventsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer);
    void unregisterContactEventsDelegate(const KTCacheObjectDelegate* observer);

    std::shared_ptr<ContactEventRepository> contactEventRepository;
    std::shared_ptr<EventRepository> eventRepository;
};
