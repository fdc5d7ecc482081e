/*
 * Clears the cookies of the shared web profile on the main thread, at once when called there and
 * otherwise through a queued job, so the call may return before they are gone.
 */
#include "ViewController/Web/WebEngineCookieStore.h"

#include "platform/runloop/MainQueue.h"

void WebEngineCookieStore::deleteAllCookies() {
    auto main = platform::MainQueue::main();
    if (main->isMainThread()) {
        webProfile->deleteAllCookies();
        return;
    }
    // The weak pointer keeps a waiting job from prolonging the profile's life.
    main->post([profile = std::weak_ptr<WebProfile>(webProfile)] {
        if (auto held = profile.lock()) {
            held->deleteAllCookies();
        }
    });
}

void registerWebPageClasses(platform::di::Container& container) {
    using platform::di::Scope;
    container.registerClass<WebProfile>(Scope::Shared);
    container.registerClass<WebEngineCookieStore>(Scope::Shared);
    container.bind<WebCookieStore, WebEngineCookieStore>();
}
