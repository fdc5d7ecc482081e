/*
 * Formats nothing itself: the variable arguments go on to the platform log as a va_list, with the
 * level translated, a fixed tag and a length limit.
 */
#include "Media/engine/Trace.h"

#include "platform/log/Log.h"

#include <cstdarg>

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
    // Info leaves the switch by its break and lands here.
    return platform::log::Level::Info;
}

}  // namespace

void trace(TraceLevel level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    platform::log::vwritef(logLevel(level), "ombrel", kMaxTraceLength, format, arguments);
    va_end(arguments);
}

}  // namespace ombrel
