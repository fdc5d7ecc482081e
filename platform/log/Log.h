#pragma once

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The system log: tagged free-text lines. Every line of the process goes through
// platform::log::write, so keeping secrets out of the log is decided in one place.
namespace platform::log {

enum class Level { Debug, Info, Warning, Error };

struct Line {
    Level level;
    std::string tag;  // "CONNECTION", "KTTimer", ...
    std::string text;
};

// Where lines go. The default sinks write to stderr and syslog(3).
class Sink {
  public:
    virtual ~Sink() = default;
    virtual void write(const Line& line) = 0;
};

// Keeps every line in memory, for tests that check what was logged.
class CaptureSink final : public Sink {
  public:
    void write(const Line& line) override;
    std::vector<Line> lines() const;
    bool contains(std::string_view fragment) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

void write(Level level, std::string_view tag, std::string_view text);

inline void debug(std::string_view tag, std::string_view text) {
    write(Level::Debug, tag, text);
}
inline void info(std::string_view tag, std::string_view text) {
    write(Level::Info, tag, text);
}
inline void warning(std::string_view tag, std::string_view text) {
    write(Level::Warning, tag, text);
}
inline void error(std::string_view tag, std::string_view text) {
    write(Level::Error, tag, text);
}

// A printf-style line, for code whose lines are printf formats. Outside text (peer ids,
// device names) goes in as an argument, never as the format.
void writef(Level level, std::string_view tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same with the arguments in a va_list; a line longer than `maximumLength` bytes is cut
// there (0: no limit).
void vwritef(Level level, std::string_view tag, std::size_t maximumLength, const char* format,
             va_list arguments) __attribute__((format(printf, 4, 0)));

// Lines below this level are dropped before they reach any sink. Default: Info,
// or the value of OMBREL_LOG_LEVEL (debug, info, warning, error).
void setMinimumLevel(Level level);
Level minimumLevel();

// Adds a sink beside the default ones; the sink gets lines until it is removed.
void addSink(std::shared_ptr<Sink> sink);
void removeSink(const std::shared_ptr<Sink>& sink);

// Turns the stderr and syslog sinks on or off (tests keep their output quiet).
void setDefaultSinksEnabled(bool enabled);

// Adds a capture sink for the lifetime of the object.
class ScopedCapture {
  public:
    ScopedCapture();
    ~ScopedCapture();
    ScopedCapture(const ScopedCapture&) = delete;
    ScopedCapture& operator=(const ScopedCapture&) = delete;
    const CaptureSink& sink() const { return *sink_; }
    CaptureSink& sink() { return *sink_; }

  private:
    std::shared_ptr<CaptureSink> sink_;
};

std::string_view levelName(Level level);

}  // namespace platform::log
