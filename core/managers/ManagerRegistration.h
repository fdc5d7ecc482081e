#pragma once

#include "platform/di/Container.h"

// Registers the managers' classes with a container: the session's error and log-in
// managers, and the conference manager's registration interface, bound to the shared
// ConferenceDelegateList.
void registerManagerClasses(platform::di::Container& container);
