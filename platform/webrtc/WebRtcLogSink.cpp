#include "platform/webrtc/WebRtcLogSink.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <string_view>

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

// What comes before an ICE credential, a key fingerprint, a key or an address in the
// engine's lines: the session descriptions and candidates it quotes when it fails on
// them, and its own words ("Set ICE ufrag: ... pwd: ...", "ufrag=", "username=",
// "Expected: <fingerprint>"). Matched in lower case.
constexpr std::string_view kSessionMarkers[] = {
    "v=0",    "a=",      "ufrag", "pwd",   "password",   "username", "fingerprint",
    "crypto", "inline:", "key=",  "key: ", "candidate:", "ssrc:",
};

}  // namespace

std::string WebRtcLogSink::withoutSessionText(std::string_view message) {
    std::string lower(message);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::size_t first = std::string_view::npos;
    for (auto marker : kSessionMarkers) {
        first = std::min(first, lower.find(marker));
    }
    if (first == std::string_view::npos) {
        return std::string(message);
    }
    // The engine's "(file:line): " prefix and its own words before the quote stay.
    std::string kept(message.substr(0, first));
    kept += "[session description text withheld]";
    return kept;
}

namespace {

std::string forLog(const std::string& message) {
    return WebRtcLogSink::withoutSessionText(trimmed(message));
}

}  // namespace

void WebRtcLogSink::Install() {
    // Lives as long as the process: the engine may log from its threads until exit.
    static WebRtcLogSink sink;
    static std::mutex mutex;
    static bool added = false;
    std::lock_guard lock(mutex);
    auto minimum = log::minimumLevel() == log::Level::Debug ? rtc::LS_INFO : rtc::LS_WARNING;
    if (added) {
        rtc::LogMessage::RemoveLogToStream(&sink);
    } else {
        rtc::LogMessage::LogToDebug(rtc::LS_NONE);
        rtc::LogMessage::SetLogToStderr(false);
        added = true;
    }
    rtc::LogMessage::AddLogToStream(&sink, minimum);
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
            log::error(kTag, forLog(message));
            break;
        case rtc::LS_WARNING:
            log::warning(kTag, forLog(message));
            break;
        default:
            log::debug(kTag, forLog(message));
            break;
    }
}

}  // namespace platform::webrtc
