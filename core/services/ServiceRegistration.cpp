#include "core/services/ServiceRegistration.h"

#include "core/services/MessagingService.h"

void registerServiceClasses(platform::di::Container& container) {
    container.registerClasses<MessagingService>();
}
