#pragma once

#include "core/connection/requests/TimerServicing.h"

#include <atomic>
#include <cstdint>

namespace ombrel::testing {

// The server's clock of the core tests: every local time reads as one fixed
// instant, so that a stamped request carries a value the test knows.
class FixedServerClock final : public TimerServicing {
  public:
    // 2026-01-01 00:00:00 UTC.
    static constexpr std::int64_t kDefaultMilliseconds = 1767225600000;

    std::int64_t add(double /*serverMilliseconds*/) override { return milliseconds; }
    std::int64_t serverTime(std::int64_t /*localMilliseconds*/) override { return milliseconds; }

    std::atomic<std::int64_t> milliseconds{kDefaultMilliseconds};
};

}  // namespace ombrel::testing
