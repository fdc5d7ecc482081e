#pragma once

#include "platform/di/Container.h"

// Registers the repositories' classes with a container, each one shared instance
// whose executor the container fills. Each repository added to the client adds its
// class here.
void registerRepositoryClasses(platform::di::Container& container);
