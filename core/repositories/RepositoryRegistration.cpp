/*
 * Names the repository classes that the container can supply, nine of them spread over four calls.
 * The registration templates are instantiated here with the concrete types, so a new repository
 * needs both its include and its name in one of the calls.
 */
#include "core/repositories/RepositoryRegistration.h"

#include "core/repositories/BadgeRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/ContactRepository.h"
#include "core/repositories/EventRepository.h"
#include "core/repositories/FavoriteRepository.h"
#include "core/repositories/GroupRepository.h"
#include "core/repositories/MeetingRepository.h"
#include "core/repositories/ProfileRepository.h"

void registerRepositoryClasses(platform::di::Container& container) {
    container.registerClasses<GroupRepository, ProfileRepository>();
    container.registerClasses<ContactRepository, ContactEventRepository, FavoriteRepository,
                              EventRepository>();
    container.registerClasses<ConferenceRepository>();
    container.registerClasses<BadgeRepository, MeetingRepository>();
}
