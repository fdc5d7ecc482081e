#pragma once

namespace ombrel {

// Levels of the media glue's trace lines, numbered as the engine's trace facility
// numbers them.
enum class TraceLevel { Warning = 2, Error = 4, Info = 4096 };

// One printf-style line of at most 255 characters, tagged "ombrel", to the system
// log. Peer ids and device names go in as %s arguments, never as the format.
void trace(TraceLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace ombrel
