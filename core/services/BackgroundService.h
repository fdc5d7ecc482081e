#pragma once

#include "core/services/MessagingService.h"
#include "platform/di/Container.h"

#include <cstdint>
#include <optional>
#include <string>

// The background sessions of a push device token. Each call runs its request on the
// caller's thread and waits for the acknowledgement; a failure is only logged, and
// without a device token nothing is sent.
class BackgroundService : public MessagingService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    void enterBackgroundSession(const std::optional<std::string>& deviceToken, std::int32_t badge);
    void exitBackgroundSession(const std::optional<std::string>& deviceToken);
    // On a one-shot connection to the session server of the version check.
    void refreshBackgroundSession(const std::optional<std::string>& deviceToken);

  private:
    void run(const std::shared_ptr<OneWayRequest>& request);
};
