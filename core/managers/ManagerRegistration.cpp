#include "core/managers/ManagerRegistration.h"

#include "core/managers/ConferenceDelegateList.h"
#include "core/managers/ErrorManager.h"
#include "core/managers/GroupManager.h"
#include "core/managers/LoginManager.h"
#include "core/managers/UserManager.h"

void registerManagerClasses(platform::di::Container& container) {
    container.registerClasses<ConferenceDelegateList, ErrorManager, LoginManager>();
    container.registerClasses<UserManager, GroupManager>();
    container.bind<ConferenceManaging, ConferenceDelegateList>();
}
