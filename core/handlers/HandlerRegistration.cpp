/*
 * Fills the container with handler classes by running the four lists by concern in turn.
 */
#include "core/handlers/HandlerRegistration.h"

void registerHandlerClasses(platform::di::Container& container) {
    registerAccountHandlerClasses(container);
    registerProfileHandlerClasses(container);
    registerContactHandlerClasses(container);
    registerConferenceHandlerClasses(container);
}
