#pragma once

// The results and failure texts of the media engine, each declared once here. The
// engine answers as the voice engine below it does: an int that is kMediaOk on
// success and kMediaFailed on failure (or a level, a count, a channel otherwise),
// lists coming back through out-vectors; a failure is told through the trace.
namespace ombrel {

inline constexpr int kMediaOk = 0;
inline constexpr int kMediaFailed = -1;

inline constexpr const char* kNoEngine = "Unable to access to Wrapper to Voice Engine";

}  // namespace ombrel
