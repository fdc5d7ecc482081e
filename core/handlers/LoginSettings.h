#pragma once

#include <chrono>

// The waits and pauses of the log-ins; tests shorten them. The answer to every other
// request is awaited for the session settings' response time-out.
struct LoginSettings {
    // The social network's log-in page is filled in by the user meanwhile.
    std::chrono::milliseconds externalLoginTimeout{600000};
    // Between two token log-ins of one background reconnection.
    std::chrono::milliseconds reconnectionPause{300};
    int reconnectionTries = 5;
};
