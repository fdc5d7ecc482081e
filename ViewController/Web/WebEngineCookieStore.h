#pragma once

#include "ViewController/Web/WebProfile.h"
#include "core/services/WebCookieStore.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>

// The core's web cookie store: the cookies of the log-in pages' browser profile. The
// core empties it from its request threads, while the profile lives on the main
// thread, so the deletion goes there; a profile that was never made holds no cookie.
// The profile keeps nothing on disk, so there is nothing to write out.
class WebEngineCookieStore final : public WebCookieStore {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<WebEngineCookieStore>& in) {
        in.property("webProfile", &WebEngineCookieStore::webProfile);
    }

    void deleteAllCookies() override;

    std::shared_ptr<WebProfile> webProfile;
};

// Binds the core's web cookie store to the log-in pages' profile; before the core
// registers its own classes, whose store would otherwise hold.
void registerWebPageClasses(platform::di::Container& container);
