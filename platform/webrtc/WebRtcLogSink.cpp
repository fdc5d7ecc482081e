#include "platform/webrtc/WebRtcLogSink.h"

#include "platform/log/Log.h"

#include <mutex>

namespace platform::webrtc {
namespace {

constexpr const char* kTag = "WebRTC";

std::string_view trimmed(const std::string& message) {
    std::string_view text(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

void WebRtcLogSink::Install() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Lives as long as the process: the engine may log from its threads until exit.
        static WebRtcLogSink sink;
        rtc::LogMessage::LogToDebug(rtc::LS_NONE);
        rtc::LogMessage::SetLogToStderr(false);
        auto minimum = log::minimumLevel() == log::Level::Debug ? rtc::LS_INFO : rtc::LS_WARNING;
        rtc::LogMessage::AddLogToStream(&sink, minimum);
    });
}

WebRtcLogSink::~WebRtcLogSink() {
    rtc::LogMessage::RemoveLogToStream(this);
}

void WebRtcLogSink::OnLogMessage(const std::string& message) {
    OnLogMessage(message, rtc::LS_INFO);
}

void WebRtcLogSink::OnLogMessage(const std::string& message, rtc::LoggingSeverity severity) {
    switch (severity) {
        case rtc::LS_ERROR:
            log::error(kTag, trimmed(message));
            break;
        case rtc::LS_WARNING:
            log::warning(kTag, trimmed(message));
            break;
        default:
            log::debug(kTag, trimmed(message));
            break;
    }
}

}  // namespace platform::webrtc
