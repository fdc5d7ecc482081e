#pragma once

#include "platform/di/Container.h"

// Registers the managers' classes with a container, each one shared instance found
// by its class name, so that the push aggregator makes them when it is made. Each
// manager added to the client adds its class here: the session's error and log-in
// managers, and the conference manager's registration interface, bound to the
// conference manager itself.
void registerManagerClasses(platform::di::Container& container);
