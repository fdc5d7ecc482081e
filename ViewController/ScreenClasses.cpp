#include "ViewController/ScreenClasses.h"

#include "ViewController/Web/WebEngineCookieStore.h"

void registerScreenClasses(platform::di::Container& container) {
    // Before the core registers its own cookie store, which would otherwise hold.
    registerWebPageClasses(container);
}
