#include "core/handlers/HandlerRegistration.h"

#include "core/handlers/CheckMailAvailabilityHandler.h"
#include "core/handlers/CreateAccountHandler.h"
#include "core/handlers/EnterBackgroundSessionHandler.h"
#include "core/handlers/ExitBackgroundSessionHandler.h"
#include "core/handlers/LoadReferralProgramHandler.h"
#include "core/handlers/RefreshBackgroundSessionHandler.h"
#include "core/handlers/ResendActivationMailHandler.h"
#include "core/handlers/ResetPasswordHandler.h"
#include "core/handlers/UpdatePasswordHandler.h"
#include "core/handlers/UpdatePresenceHandler.h"

void registerHandlerClasses(platform::di::Container& container) {
    container.registerClasses<CheckMailAvailabilityHandler, UpdatePresenceHandler>();
    // The account operations and the background sessions.
    container.registerClasses<CreateAccountHandler, ResetPasswordHandler,
                              ResendActivationMailHandler, UpdatePasswordHandler,
                              EnterBackgroundSessionHandler, ExitBackgroundSessionHandler,
                              RefreshBackgroundSessionHandler, LoadReferralProgramHandler>();
}
