#pragma once

// The handlers of the activity feed's events and of the unread counters, on the
// main session: the feed's load and its clearing by badge type, and the load of
// the counters.

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/Event.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/MeetingAndActivityResults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTEventBus.h"

#include <cstdint>
#include <memory>

// The first page of the feed (20 events), each through the event mapper, in the
// server's order. The request's last event id is not read.
class LoadEventsHandler final : public TwoWayHandler<LoadEventsRequest, EventsLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadEventsHandler>& in) {
        in.inherit<TwoWayHandler<LoadEventsRequest, EventsLoadedResult>>();
        in.factory("eventFactory", &LoadEventsHandler::eventFactory);
    }

    platform::di::Factory<Event> eventFactory;

  protected:
    std::shared_ptr<EventsLoadedResult> handleOnSession(Session& session,
                                                        const LoadEventsRequest& request,
                                                        platform::Error* error) override;
};

// Tells the server that the events of a badge type are read, up to the newest
// cached contact event (plus 999 ms; 999 when there is none), whatever the type;
// once acknowledged, publishes EventsClearedMonitorEvent.
class ClearEventsHandler final : public OneWayHandler<ClearEventsRequest> {
  public:
    static void declareInjections(platform::di::Injections<ClearEventsHandler>& in) {
        in.inherit<OneWayHandler<ClearEventsRequest>>();
        in.property("contactEventRepository", &ClearEventsHandler::contactEventRepository);
        in.property("eventBus", &ClearEventsHandler::eventBus);
    }

    // The protocol counter type of a badge type; 1 for a type without one, 0 included.
    static std::int32_t protocolBadgeType(std::int32_t badgeType);
    // The newest date of the cached contact events in milliseconds, plus 999.
    std::int64_t lastContactEventTimestamp();

    std::shared_ptr<ContactEventRepository> contactEventRepository;
    std::shared_ptr<KTEventBus> eventBus;

  protected:
    void handleOnSession(Session& session, const ClearEventsRequest& request,
                         platform::Error* error) override;
};

// Every unread counter: the request always asks for type 0, whatever its own type.
class LoadBadgesHandler final : public TwoWayHandler<LoadBadgesRequest, BadgesLoadedResult> {
  protected:
    std::shared_ptr<BadgesLoadedResult> handleOnSession(Session& session,
                                                        const LoadBadgesRequest& request,
                                                        platform::Error* error) override;
};

// Milliseconds since 1970 of a date, cut to whole milliseconds, plus 999: the
// moment up to which a clear request clears.
std::int64_t clearTimestampOf(const EventDate& date);
