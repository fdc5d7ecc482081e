#pragma once

#include "platform/di/Container.h"

// The composition root of the client core: registers with `container` every class
// of the core that is made by the container, layer by layer, so that the container
// can make a whole client. The application calls it once at start-up, on the
// container it then installs as the process-wide one; tests call it on a private
// container each, so that two client cores can run in one program.
//
// Each layer keeps its own list in one registration function of its folder
// (registerConnectionClasses in core/connection, and one for each later folder:
// services, managers, repositories, handlers), and registerCore calls them in layer
// order. A class registered before registerCore (a test's stand-in, the start-up's
// SessionSettings) keeps its registration: the first one of a type holds.
//
// It also gives the container a shutdown step that stops every request executor
// the container made, so the container outlives every request it runs.
void registerCore(platform::di::Container& container);
