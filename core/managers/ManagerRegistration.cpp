#include "core/managers/ManagerRegistration.h"

#include "core/managers/ConferenceDelegateList.h"
#include "core/managers/ErrorManager.h"
#include "core/managers/LoginManager.h"

void registerManagerClasses(platform::di::Container& container) {
    container.registerClasses<ConferenceDelegateList, ErrorManager, LoginManager>();
    container.bind<ConferenceManaging, ConferenceDelegateList>();
}
