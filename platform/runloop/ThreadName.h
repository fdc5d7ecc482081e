#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// Linux keeps at most 15 bytes of a thread's name; longer names are cut there (never
// inside a UTF-8 sequence), so debuggers and `top -H` show the start of the name.
inline constexpr std::size_t kMaxThreadNameLength = 15;

// The name as the system will keep it.
std::string truncatedThreadName(std::string_view name);

// Names the calling thread.
void setCurrentThreadName(std::string_view name);

// The calling thread's name as the system reports it.
std::string currentThreadName();

// Starts a thread that names itself before it runs `body`.
std::thread startNamedThread(std::string name, std::function<void()> body);

}  // namespace platform
