#include "core/repositories/RepositoryRegistration.h"

void registerRepositoryClasses(platform::di::Container& container) {
    // The repositories of the model register here as they come, for instance
    //   container.registerClasses<MeetingRepository, WhisperInvitationRepository>();
    // Until then there is none to register.
    static_cast<void>(container);
}
