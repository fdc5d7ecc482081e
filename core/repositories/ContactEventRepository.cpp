/*
 * Joins the answer's lists into one, walking kLoadKeys rather than the answer itself, so that the
 * order is fixed by the keys. Missing keys add nothing, and lists under other keys are left out.
 */
#include "core/repositories/ContactEventRepository.h"

#include "core/model/ContactEvent.h"

KTCacheConnector::Objects ContactEventRepository::objectsOfResult(
    const ContactEventsLoadedResult& result) const {
    Objects objects;
    for (std::string_view key : kLoadKeys) {
        auto list = result.events.find(std::string(key));
        if (list != result.events.end()) {
            objects.insert(objects.end(), list->second.begin(), list->second.end());
        }
    }
    return objects;
}

std::shared_ptr<ContactEvent> ContactEventRepository::eventWithId(
    const KTIdentifierValue& identifier) {
    return std::dynamic_pointer_cast<ContactEvent>(objectWithId(identifier));
}
