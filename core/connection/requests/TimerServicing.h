#pragma once

#include <cstdint>

// The client's view of the server's clock: the time service of the domain model
// keeps the offset between the two (local minus server), set at log-in. Bound in
// the core's container by the time service.
class TimerServicing {
  public:
    virtual ~TimerServicing() = default;
    // `serverMilliseconds` (since 1970, on the server's clock) on the local clock,
    // truncated toward zero: what the server says of a countdown, for local timers.
    virtual std::int64_t add(double serverMilliseconds) = 0;
    // `localMilliseconds` on the server's clock: what the client stamps on a request.
    virtual std::int64_t serverTime(std::int64_t localMilliseconds) = 0;
};
