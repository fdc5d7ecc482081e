#pragma once

#include "platform/di/Container.h"

#include <chrono>

// Where the incoming-call popup stands on the main screen and how long it rings
// before it closes unanswered; tests shorten the time.
struct IncomingCallSettings {
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    std::chrono::milliseconds ringingTimeout{30000};
    // From the screen's right edge and from its bottom edge.
    int rightMargin = 10;
    int bottomMargin = 50;
};
