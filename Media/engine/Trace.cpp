#include "Media/engine/Trace.h"

#include "platform/log/Log.h"

#include <cstdarg>
#include <cstdio>

namespace ombrel {
namespace {

constexpr std::size_t kMaxTraceLength = 255;

platform::log::Level logLevel(TraceLevel level) {
    switch (level) {
        case TraceLevel::Error:
            return platform::log::Level::Error;
        case TraceLevel::Warning:
            return platform::log::Level::Warning;
        case TraceLevel::Info:
            break;
    }
    return platform::log::Level::Info;
}

}  // namespace

void trace(TraceLevel level, const char* format, ...) {
    char line[kMaxTraceLength + 1];
    va_list arguments;
    va_start(arguments, format);
    int written = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (written < 0) {
        return;
    }
    platform::log::write(logLevel(level), "ombrel", line);
}

}  // namespace ombrel
