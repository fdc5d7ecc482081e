#include "core/managers/ManagerRegistration.h"

#include "core/managers/ConferenceDelegateList.h"

void registerManagerClasses(platform::di::Container& container) {
    container.registerClasses<ConferenceDelegateList>();
    container.bind<ConferenceManaging, ConferenceDelegateList>();
}
