/*
 * Fills a container with the service layer: the service classes themselves, the interfaces they
 * answer for, and shared fallbacks for the cookie store, two settings classes and the user
 * defaults. The services are listed without a scope, while each fallback is given Shared here.
 */
#include "core/services/ServiceRegistration.h"

#include "core/services/AccountService.h"
#include "core/services/AuthenticationService.h"
#include "core/services/AvatarImageSettings.h"
#include "core/services/BackgroundService.h"
#include "core/services/BadgeService.h"
#include "core/services/ContactService.h"
#include "core/services/EventService.h"
#include "core/services/ExternalNetworkAuthenticator.h"
#include "core/services/GroupService.h"
#include "core/services/ManifestService.h"
#include "core/services/ManifestSettings.h"
#include "core/services/MeetingService.h"
#include "core/services/MessagingService.h"
#include "core/services/PersistenceService.h"
#include "core/services/ProfileService.h"
#include "core/services/SocialNetworkService.h"
#include "core/services/TimerService.h"
#include "core/services/WebCookieStore.h"
#include "platform/defaults/UserDefaults.h"

void registerServiceClasses(platform::di::Container& container) {
    using platform::di::Container;
    using platform::di::Scope;

    container.registerClasses<MessagingService, AccountService, BackgroundService, ManifestService,
                              PersistenceService, TimerService>();
    container.registerClasses<ProfileService, GroupService>();
    container.registerClasses<ContactService, EventService>();
    container.registerClasses<BadgeService, MeetingService>();
    // A lookup of the TimerServicing interface ends at TimerService, whose declared scope is
    // Shared. That matters because the clock offset lives in the instance: with one instance per
    // lookup, a log-in handler would set the offset on its own copy and the others would stay at
    // 0.
    container.bind<TimerServicing, TimerService>();
    container.registerClasses<AuthenticationService, FacebookAuthenticator, GoogleAuthenticator,
                              SocialNetworkService>();
    // The shell binds its web view's store first; a core without one has no cookies.
    container.registerClass<NoWebCookieStore>(Scope::Shared);
    container.bind<WebCookieStore, NoWebCookieStore>();

    // The start-up (or a test) registers its own before, and the first one holds.
    container.registerClass<ManifestSettings>(Scope::Shared);
    container.registerClass<AvatarImageSettings>(Scope::Shared);
    // This entry brings its own factory, because the instance comes from standard() and not from a
    // plain construction by the container.
    container.registerClass<platform::defaults::UserDefaults>(
        Scope::Shared, [](Container&) { return platform::defaults::UserDefaults::standard(); });
}
