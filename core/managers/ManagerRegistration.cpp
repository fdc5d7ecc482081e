#include "core/managers/ManagerRegistration.h"

#include "core/managers/ActivityManager.h"
#include "core/managers/BadgeManager.h"
#include "core/managers/ConferenceManager.h"
#include "core/managers/ContactManager.h"
#include "core/managers/ErrorManager.h"
#include "core/managers/EventManager.h"
#include "core/managers/GroupManager.h"
#include "core/managers/LoginManager.h"
#include "core/managers/MeetingManager.h"
#include "core/managers/UserManager.h"
#include "core/managers/WhisperManager.h"

void registerManagerClasses(platform::di::Container& container) {
    container.registerClasses<ErrorManager, LoginManager>();
    container.registerClasses<UserManager, GroupManager>();
    container.registerClasses<ContactManager, EventManager>();
    container.registerClasses<BadgeManager, MeetingManager, ChatManager>();
    container.registerClasses<WhisperManager>();
    container.registerClasses<ConferenceManager, ActivityManager>();
    container.bind<ConferenceManaging, ConferenceManager>();
}
