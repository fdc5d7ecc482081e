#pragma once

#include "platform/di/Container.h"

// The composition root of the screens, beside the core's (registerCore): registers
// with `container` what the screens need bound before anyone asks, for the client
// that container makes. The application calls it once at start-up, the UI tests on
// each client core they wire, so that two clients, each with its screens, can run in
// one program.
//
// Screens that the container can make by default need no line here: a lookup of
// their class makes one anew, fills its needs and keeps the container in it
// (KTBaseViewController); the owner then runs its awakeFromNib. A screen or cell that needs
// registering (a maker, a binding, a shared instance) adds one line here. A class registered before
// this call (a test's recording subclass, bound in a screen's place) keeps its registration: the
// first one of a type holds.
void registerScreenClasses(platform::di::Container& container);
