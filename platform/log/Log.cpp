/*
 * Filters each log line by a minimum level and hands it to the added sinks, then to stderr and
 * syslog while the default sinks are on. The printf-style calls format their text first and end in
 * the same write function. One process-wide registry holds the state: a mutex guards the sink
 * list, while the level and the default-sink switch are atomics read without it.
 */
#include "platform/log/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <syslog.h>

namespace platform::log {
namespace {

// The match is exact and case-sensitive, so "DEBUG" or an unknown word gives Info.
Level levelFromEnvironment() {
    const char* value = std::getenv("OMBREL_LOG_LEVEL");
    if (value == nullptr) {
        return Level::Info;
    }
    if (std::strcmp(value, "debug") == 0) {
        return Level::Debug;
    }
    if (std::strcmp(value, "warning") == 0) {
        return Level::Warning;
    }
    if (std::strcmp(value, "error") == 0) {
        return Level::Error;
    }
    return Level::Info;
}

int syslogPriority(Level level) {
    switch (level) {
        case Level::Debug:
            return LOG_DEBUG;
        case Level::Info:
            return LOG_INFO;
        case Level::Warning:
            return LOG_WARNING;
        case Level::Error:
            return LOG_ERR;
    }
    return LOG_INFO;
}

// Process-wide state of the log; the log is one of the process-wide facilities.
struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Sink>> sinks;
    std::atomic<Level> minimum{levelFromEnvironment()};
    std::atomic<bool> defaultSinks{true};
};

Registry& registry() {
    // Made on first use, so code that logs while other statics are being constructed still finds
    // it ready.
    static Registry instance;
    return instance;
}

void writeToDefaultSinks(const Line& line) {
    // A string_view need not end in a zero byte, so the level name's length is passed as the
    // precision.
    std::fprintf(stderr, "[%.*s] %s: %s\n", static_cast<int>(levelName(line.level).size()),
                 levelName(line.level).data(), line.tag.c_str(), line.text.c_str());
    syslog(syslogPriority(line.level), "%s: %s", line.tag.c_str(), line.text.c_str());
}

}  // namespace

std::string_view levelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
    }
    return "info";
}

void CaptureSink::write(const Line& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
}

std::vector<Line> CaptureSink::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool CaptureSink::contains(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const Line& line) {
        return line.text.find(fragment) != std::string::npos ||
               line.tag.find(fragment) != std::string::npos;
    });
}

void CaptureSink::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void write(Level level, std::string_view tag, std::string_view text) {
    Registry& reg = registry();
    // Relies on the order of the enumerators, from Debug as the lowest to Error as the highest.
    if (level < reg.minimum.load(std::memory_order_relaxed)) {
        return;
    }
    Line line{level, std::string(tag), std::string(text)};
    std::vector<std::shared_ptr<Sink>> sinks;
    {
        std::lock_guard lock(reg.mutex);
        // The copied pointers keep the sinks alive during the calls; a sink removed meanwhile by
        // another thread may still get this line.
        sinks = reg.sinks;
    }
    // Sinks are called outside the lock, so a sink may log or remove itself.
    for (const auto& sink : sinks) {
        sink->write(line);
    }
    if (reg.defaultSinks.load(std::memory_order_relaxed)) {
        writeToDefaultSinks(line);
    }
}

void writef(Level level, std::string_view tag, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vwritef(level, tag, 0, format, arguments);
    va_end(arguments);
}

void vwritef(Level level, std::string_view tag, std::size_t maximumLength, const char* format,
             va_list arguments) {
    if (level < registry().minimum.load(std::memory_order_relaxed)) {
        return;
    }
    // Most lines fit the buffer on the stack and are formatted once.
    char small[256];
    // Formatting uses up a va_list, so the first pass works on a copy and leaves the arguments
    // intact for a second one.
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, measure);
    va_end(measure);
    if (length < 0) {
        return;
    }
    auto size = static_cast<std::size_t>(length);
    if (maximumLength != 0) {
        size = std::min(size, maximumLength);
    }
    // The length counts the whole text even when the buffer cut it. 255 bytes fit beside the
    // ending zero, 256 do not. A 1000-byte line with a limit of 100 also ends here, as its first
    // 100 bytes are already in the buffer.
    if (size < sizeof small) {
        write(level, tag, std::string_view(small, size));
        return;
    }
    // The extra byte is for the ending zero; the resize below drops it and applies the limit.
    std::string large(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(large.data(), large.size(), format, arguments);
    large.resize(size);
    write(level, tag, large);
}

void setMinimumLevel(Level level) {
    registry().minimum.store(level);
}

Level minimumLevel() {
    return registry().minimum.load();
}

void addSink(std::shared_ptr<Sink> sink) {
    std::lock_guard lock(registry().mutex);
    registry().sinks.push_back(std::move(sink));
}

void removeSink(const std::shared_ptr<Sink>& sink) {
    std::lock_guard lock(registry().mutex);
    auto& sinks = registry().sinks;
    // Drops every entry for this sink, even if it was added twice; an unknown sink changes
    // nothing.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void setDefaultSinksEnabled(bool enabled) {
    registry().defaultSinks.store(enabled);
}

ScopedCapture::ScopedCapture() : sink_(std::make_shared<CaptureSink>()) {
    addSink(sink_);
}

ScopedCapture::~ScopedCapture() {
    // The registry shares ownership, so without this the sink would go on collecting lines after
    // the capture ends.
    removeSink(sink_);
}

}  // namespace platform::log
