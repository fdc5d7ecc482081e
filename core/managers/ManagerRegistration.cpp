/*
 * Registers the manager classes with the container and binds the ConferenceManaging interface to
 * ConferenceDelegateList, so that a request for the interface is answered with that class.
 */
#include "core/managers/ManagerRegistration.h"

#include "core/managers/BadgeManager.h"
#include "core/managers/ConferenceDelegateList.h"
#include "core/managers/ContactManager.h"
#include "core/managers/ErrorManager.h"
#include "core/managers/EventManager.h"
#include "core/managers/GroupManager.h"
#include "core/managers/LoginManager.h"
#include "core/managers/MeetingManager.h"
#include "core/managers/UserManager.h"

void registerManagerClasses(platform::di::Container& container) {
    container.registerClasses<ConferenceDelegateList, ErrorManager, LoginManager>();
    container.registerClasses<UserManager, GroupManager>();
    container.registerClasses<ContactManager, EventManager>();
    // ChatManager is declared in MeetingManager.h, so it has no include of its own above.
    container.registerClasses<BadgeManager, MeetingManager, ChatManager>();
    container.bind<ConferenceManaging, ConferenceDelegateList>();
}
