/*
 * Registers the handlers for profiles, e-mail addresses, phones and groups, plus the settings they
 * draw on, with the dependency container.
 */
#include "core/handlers/EmailHandlers.h"
#include "core/handlers/GroupHandlers.h"
#include "core/handlers/HandlerRegistration.h"
#include "core/handlers/PhoneHandlers.h"
#include "core/handlers/ProfileHandlerSettings.h"
#include "core/handlers/ProfileHandlers.h"

// Profiles and avatars, the own e-mail addresses and phone numbers, groups.
void registerProfileHandlerClasses(platform::di::Container& container) {
    container.registerClasses<LoadProfileHandler, LoadProfilesHandler, LoadOwnProfileHandler,
                              UpdateProfileHandler, UpdateAvatarHandler, LoadAvatarHandler>();
    container.registerClasses<AddEmailHandler, RemoveEmailHandler, SetEmailAsDefaultHandler,
                              ResendValidationEmailHandler>();
    container.registerClasses<AddPhoneHandler, RemovePhoneHandler, SetPhoneAsDefaultHandler,
                              ValidatePhoneHandler, ResendValidationSmsHandler>();
    container.registerClasses<LoadGroupsHandler, AddGroupHandler, RemoveGroupHandler,
                              UpdateGroupNameHandler>();
    // Registered with an explicit Shared scope, unlike the handlers above. LoadProfileHandler
    // declares it as its "settings" property and falls back to the struct's default wait when that
    // pointer is null.
    container.registerClass<ProfileHandlerSettings>(platform::di::Scope::Shared);
}
