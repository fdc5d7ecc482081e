#include "core/handlers/HandlerRegistration.h"

#include "core/handlers/CheckMailAvailabilityHandler.h"
#include "core/handlers/UpdatePresenceHandler.h"

void registerHandlerClasses(platform::di::Container& container) {
    container.registerClasses<CheckMailAvailabilityHandler, UpdatePresenceHandler>();
}
