/*
 * Expands the listener list twice, into class names and into container registrations, so the two
 * agree in content and order.
 */
#include "core/connection/pushes/PushListeners.h"

const std::vector<std::string>& pushListenerClassNames() {
#define OMBREL_PUSH_LISTENER_NAME(Listener, ...) #Listener,
    // Built once, on the first call; the returned reference stays valid afterwards.
    static const std::vector<std::string> names{
        OMBREL_PUSH_LISTENERS(OMBREL_PUSH_LISTENER_NAME, OMBREL_PUSH_LISTENER_NAME)};
#undef OMBREL_PUSH_LISTENER_NAME
    return names;
}

void registerPushListenerClasses(platform::di::Container& container) {
#define OMBREL_REGISTER_PUSH_LISTENER(Listener, ...) container.registerClasses<Listener>();
    OMBREL_PUSH_LISTENERS(OMBREL_REGISTER_PUSH_LISTENER, OMBREL_REGISTER_PUSH_LISTENER)
#undef OMBREL_REGISTER_PUSH_LISTENER
}
