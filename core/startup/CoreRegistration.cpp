#include "core/startup/CoreRegistration.h"

#include "core/connection/ConnectionRegistration.h"
#include "core/connection/pushes/PushAggregator.h"

void registerCore(platform::di::Container& container) {
    // Every client the session stores make hands its server pushes to this core's
    // aggregator. The lookup runs at each new client; the container outlives them.
    registerConnectionClasses(container,
                              [&container] { return container.object<PushAggregator>(); });
}
