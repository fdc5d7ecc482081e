#pragma once

#include "platform/di/Container.h"

// The services' list of the composition root (registerCore): every service class,
// each with the scope its declaration names (a new instance per lookup unless it
// says kContainerScope = Shared). A later service adds itself here.
void registerServiceClasses(platform::di::Container& container);
