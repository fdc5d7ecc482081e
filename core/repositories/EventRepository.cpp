/*
 * Passes loaded events to the base cache as plain objects and casts them back on look-up, where
 * another type gives null.
 */
#include "core/repositories/EventRepository.h"

#include "core/model/Event.h"

KTCacheConnector::Objects EventRepository::objectsOfResult(const EventsLoadedResult& result) const {
    return Objects(result.events.begin(), result.events.end());
}

std::shared_ptr<Event> EventRepository::eventWithId(const KTIdentifierValue& identifier) {
    return std::dynamic_pointer_cast<Event>(objectWithId(identifier));
}
