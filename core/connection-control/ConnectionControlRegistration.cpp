/*
 * Registers ConnectionController and binds it to BackgroundReconnecting, so that users of the
 * interface needn't know the class.
 */
#include "core/connection-control/ConnectionControlRegistration.h"

#include "core/connection-control/ConnectionController.h"

void registerConnectionControlClasses(platform::di::Container& container) {
    container.registerClasses<ConnectionController>();
    container.bind<BackgroundReconnecting, ConnectionController>();
}
