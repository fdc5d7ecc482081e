#pragma once

#include <chrono>

// The waits of the profile handlers that differ from the session's default.
struct ProfileHandlerSettings {
    // One user's profile: the server may have to gather it from afar.
    std::chrono::milliseconds loadProfileWait{60000};
};
