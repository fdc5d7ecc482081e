#pragma once

#include "platform/di/Container.h"

// The handlers' list of the composition root (registerCore). Handlers are found only
// by name, from their request's class name, so every handler class is registered
// here, each made anew for every request. A later handler adds itself to the list of
// its concern below.
void registerHandlerClasses(platform::di::Container& container);

// The lists by concern, each in a file of its own that compiles alone: registering a
// class compiles its making and its injections, and all the handlers in one file
// took over a minute and 4.5 GB to compile under the sanitizers.
void registerAccountHandlerClasses(platform::di::Container& container);
void registerProfileHandlerClasses(platform::di::Container& container);
void registerContactHandlerClasses(platform::di::Container& container);
void registerConferenceHandlerClasses(platform::di::Container& container);
