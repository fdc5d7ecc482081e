/*
 * Holds the offset between the local and the server's clock and moves times across it: add goes
 * from server to local time, serverTime goes back. Until a reference is set, the offset is 0 and
 * both leave whole times unchanged.
 */
#include "core/services/TimerService.h"

#include "platform/log/Log.h"
#include "toolkit/KTDateAdditions.h"

#include <string>

namespace {

constexpr std::string_view kTag = "TimerService";

std::int64_t truncated(double milliseconds) {
    return static_cast<std::int64_t>(milliseconds);
}

}  // namespace

void TimerService::setReferenceTimestamp(std::int64_t serverMilliseconds) {
    if (serverMilliseconds < 1) {
        ecart_.store(0);
        return;
    }
    referenceTimestamp_.store(serverMilliseconds);
    const std::int64_t now = KTDateAdditions::currentTimeInMillis();
    platform::log::info(kTag, "Current date " + std::to_string(now));
    // With local 10500 and server 10000 the offset is 500: add(10000) gives 10500, and
    // serverTime(10500) gives 10000.
    ecart_.store(now - serverMilliseconds);
}

std::int64_t TimerService::add(double serverMilliseconds) {
    return truncated(static_cast<double>(ecart_.load()) + serverMilliseconds);
}

std::int64_t TimerService::serverTime(std::int64_t localMilliseconds) {
    return localMilliseconds - ecart_.load();
}

std::int64_t TimerService::remove(double milliseconds) const {
    return truncated(static_cast<double>(KTDateAdditions::currentTimeInMillis() + ecart_.load()) -
                     milliseconds);
}
