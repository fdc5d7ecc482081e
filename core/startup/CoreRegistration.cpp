#include "core/startup/CoreRegistration.h"

#include "core/connection-control/ConnectionControlRegistration.h"
#include "core/connection/ConnectionRegistration.h"
#include "core/handlers/HandlerRegistration.h"
#include "core/managers/ManagerRegistration.h"
#include "core/model/ConferenceRegistration.h"
#include "core/repositories/RepositoryRegistration.h"
#include "core/services/ServiceRegistration.h"

void registerCore(platform::di::Container& container) {
    // One call per layer, lowest first; each function holds its own folder's list.
    // A later layer adds its call here and links its library in this folder's
    // CMakeLists.txt.
    registerConnectionClasses(container);
    registerServiceClasses(container);
    registerRepositoryClasses(container);
    registerConferenceClasses(container);
    registerManagerClasses(container);
    registerHandlerClasses(container);
    registerConnectionControlClasses(container);
}
