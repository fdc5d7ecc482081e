/*
 * Logs the first fault at once, then counts further ones until a timer fires and reports them in
 * one line.
 */
#include "server/ConnectionFaultLog.h"

#include "platform/log/Log.h"

namespace ombrel::server {

namespace {
constexpr std::string_view kTag = "Server";
}

void ConnectionFaultLog::note(std::string_view reason) {
    ++total_;
    if (armed_) {
        ++pending_;
        // Copied, since the summary is written after the caller's text may be gone.
        latest_ = reason;
        return;
    }
    platform::log::warning(kTag, std::string(reason) + ": connection closed");
    arm();
}

void ConnectionFaultLog::arm() {
    armed_ = true;
    timer_.expires_after(period_);
    timer_.async_wait([this](asio::error_code error) {
        if (!error) {
            summarise();
        }
    });
}

void ConnectionFaultLog::summarise() {
    armed_ = false;
    // A period without faults leaves the log unarmed, so the next one is logged at once.
    if (pending_ == 0) {
        return;
    }
    platform::log::warning(
        kTag, std::to_string(pending_) +
                  " more connections closed for what they sent (latest: " + latest_ + ")");
    pending_ = 0;
    // The burst may go on: the next summary comes a period later at the earliest.
    arm();
}

}  // namespace ombrel::server
