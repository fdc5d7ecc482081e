#include "core/connection/pushes/PushListeners.h"

void registerPushListenerClasses(platform::di::Container& container) {
#define OMBREL_REGISTER_PUSH_LISTENER(Listener, Payload, accessor) \
    container.registerClasses<Listener>();
    OMBREL_PUSH_LISTENERS(OMBREL_REGISTER_PUSH_LISTENER)
#undef OMBREL_REGISTER_PUSH_LISTENER
    container.registerClasses<UserJoinedListener>();
}
