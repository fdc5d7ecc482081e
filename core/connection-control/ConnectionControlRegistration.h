#pragma once

#include "platform/di/Container.h"

// The connection controller, also as the error manager's background reconnection.
void registerConnectionControlClasses(platform::di::Container& container);
