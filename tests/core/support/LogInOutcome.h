#pragma once

#include "core/connection-control/ConnectionDelegate.h"

#include <cstdint>
#include <optional>

namespace ombrel::testing {

// Waits for the one outcome of a log-in through a connection controller.
class LogInOutcome final : public ConnectionDelegate {
  public:
    void connectionDidSucceedWithType(AuthenticationType /*type*/) override { succeeded = true; }
    void connectionWithTypeDidFailedWithCause(AuthenticationType /*type*/,
                                              std::int32_t failureCause) override {
        cause = failureCause;
    }
    bool told() const { return succeeded || cause.has_value(); }

    bool succeeded = false;
    std::optional<std::int32_t> cause;
};

}  // namespace ombrel::testing
