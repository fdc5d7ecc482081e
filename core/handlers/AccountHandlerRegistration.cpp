/*
 * Registers the account, log-in and background-session handlers, together with the log-in
 * settings, in the container passed by the caller. The code builds no handler itself: it only
 * names the classes as template arguments, so a new handler needs its header here and its name in
 * one of the lists. Apart from the settings, the order of the calls carries no rule visible in
 * this function.
 */
#include "core/handlers/CheckMailAvailabilityHandler.h"
#include "core/handlers/CheckProtocolVersionHandler.h"
#include "core/handlers/CreateAccountHandler.h"
#include "core/handlers/EnterBackgroundSessionHandler.h"
#include "core/handlers/ExitBackgroundSessionHandler.h"
#include "core/handlers/ExternalLoginHandler.h"
#include "core/handlers/HandlerRegistration.h"
#include "core/handlers/LoadReferralProgramHandler.h"
#include "core/handlers/LoginHandler.h"
#include "core/handlers/LoginSettings.h"
#include "core/handlers/LoginWithTokenHandler.h"
#include "core/handlers/LogoutHandler.h"
#include "core/handlers/ReconnectHandler.h"
#include "core/handlers/RefreshBackgroundSessionHandler.h"
#include "core/handlers/ResendActivationMailHandler.h"
#include "core/handlers/ResetPasswordHandler.h"
#include "core/handlers/SendExternalAccessTokenHandler.h"
#include "core/handlers/UpdatePasswordHandler.h"
#include "core/handlers/UpdatePresenceHandler.h"

void registerAccountHandlerClasses(platform::di::Container& container) {
    container.registerClasses<CheckMailAvailabilityHandler, UpdatePresenceHandler>();
    // The account operations and the background sessions.
    container.registerClasses<CreateAccountHandler, ResetPasswordHandler,
                              ResendActivationMailHandler, UpdatePasswordHandler,
                              EnterBackgroundSessionHandler, ExitBackgroundSessionHandler,
                              RefreshBackgroundSessionHandler, LoadReferralProgramHandler>();
    // Log-in, reconnection and log-out; the start-up (or a test) may register its own
    // settings before, and the first one holds.
    container.registerClasses<LoginHandler, LoginWithTokenHandler, ExternalLoginHandler,
                              CheckProtocolVersionHandler, ReconnectHandler,
                              SendExternalAccessTokenHandler, LogoutHandler>();
    // Registered on its own because it names a scope, which the handler lists do not. Settings
    // registered earlier stay in force, so this call supplies only the default, and anyone
    // replacing it has to register before this function runs.
    container.registerClass<LoginSettings>(platform::di::Scope::Shared);
}
