#pragma once

#include "core/connection/requests/TimerServicing.h"
#include "platform/di/Container.h"
#include "toolkit/KTBaseService.h"

#include <atomic>
#include <cstdint>

// The server's clock as the client sees it: the log-in handlers set the reference
// from the log-in answer, and the conference and presence code move times between
// the two clocks with the offset measured then.
//
// The offset is written on a log-in handler's queue and read on other handlers'
// queues, so both fields are atomic: a reader sees the old or the new value, never
// a torn one.
class TimerService : public KTBaseService, public TimerServicing {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    // The server's time at the log-in, in milliseconds since 1970. A value below 1
    // (an answer without server time) sets the offset to 0 and keeps the reference.
    void setReferenceTimestamp(std::int64_t serverMilliseconds);
    std::int64_t referenceTimestamp() const { return referenceTimestamp_.load(); }

    // The local clock minus the server's clock, in milliseconds.
    std::int64_t ecart() const { return ecart_.load(); }
    void setEcart(std::int64_t milliseconds) { ecart_.store(milliseconds); }

    std::int64_t add(double serverMilliseconds) override;
    std::int64_t serverTime(std::int64_t localMilliseconds) override;
    // The current local time plus the offset minus `milliseconds`, truncated toward zero.
    std::int64_t remove(double milliseconds) const;

  private:
    std::atomic<std::int64_t> referenceTimestamp_{0};
    std::atomic<std::int64_t> ecart_{0};
};
