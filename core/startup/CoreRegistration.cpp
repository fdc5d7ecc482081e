#include "core/startup/CoreRegistration.h"

#include "core/connection/ConnectionRegistration.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/handlers/HandlerRegistration.h"
#include "core/managers/ManagerRegistration.h"
#include "core/services/ServiceRegistration.h"

void registerCore(platform::di::Container& container) {
    // One call per layer, lowest first; each function holds its own folder's list.
    // A later layer adds its call here and links its library in this folder's
    // CMakeLists.txt.

    // Every client the session stores make hands its server pushes to this core's
    // aggregator. The lookup runs at each new client; the container outlives them.
    registerConnectionClasses(container,
                              [&container] { return container.object<PushAggregator>(); });
    registerServiceClasses(container);
    registerManagerClasses(container);
    registerHandlerClasses(container);
}
