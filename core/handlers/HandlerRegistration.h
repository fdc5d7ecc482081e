#pragma once

#include "platform/di/Container.h"

// The handlers' list of the composition root (registerCore). Handlers are found only
// by name, from their request's class name, so every handler class is registered
// here, each made anew for every request. A later handler adds itself here.
void registerHandlerClasses(platform::di::Container& container);
