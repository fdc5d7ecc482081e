#include "core/repositories/RepositoryRegistration.h"

#include "core/repositories/GroupRepository.h"
#include "core/repositories/ProfileRepository.h"

void registerRepositoryClasses(platform::di::Container& container) {
    container.registerClasses<GroupRepository, ProfileRepository>();
}
