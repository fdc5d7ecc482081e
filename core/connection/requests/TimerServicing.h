#pragma once

#include <cstdint>

// The client's view of the server's clock: the time service of the domain model
// keeps the offset between the two, set at log-in. Bound in the core's container
// by the time service.
class TimerServicing {
  public:
    virtual ~TimerServicing() = default;
    // `localMilliseconds` (since 1970) on the server's clock, truncated toward zero.
    virtual std::int64_t add(double localMilliseconds) = 0;
};
