#pragma once

#include "rtc_base/logging.h"

#include <string>
#include <string_view>

namespace platform::webrtc {

// Sends the engine's log into the system log under the tag "WebRTC": its errors
// and warnings always, its informational lines when the log level is debug.
class WebRtcLogSink final : public rtc::LogSink {
  public:
    // Installs the one sink of the process at the current log level; later calls
    // apply the level of their time.
    static void Install();
    ~WebRtcLogSink() override;

    void OnLogMessage(const std::string& message) override;
    void OnLogMessage(const std::string& message, rtc::LoggingSeverity severity) override;

    // `message` cut before the first piece of session description or candidate text
    // it quotes, so that no credential, key fingerprint or address reaches the log.
    static std::string withoutSessionText(std::string_view message);

  private:
    WebRtcLogSink() = default;
};

}  // namespace platform::webrtc
