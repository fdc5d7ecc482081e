/*
 * Sets and reads thread names through the pthread calls, cutting a name to the system's limit
 * first because pthread_setname_np rejects a longer one instead of shortening it.
 */
#include "platform/runloop/ThreadName.h"

#include <pthread.h>
#include <utility>

namespace platform {

std::string truncatedThreadName(std::string_view name) {
    if (name.size() <= kMaxThreadNameLength) {
        return std::string(name);
    }
    // For a 16-byte name whose last character takes bytes 14 and 15, name[15] is a continuation
    // byte, so the length drops to 14 and the whole character is left out.
    std::size_t length = kMaxThreadNameLength;
    // Back off over continuation bytes so the cut falls between characters.
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    return std::string(name.substr(0, length));
}

void setCurrentThreadName(std::string_view name) {
    pthread_setname_np(pthread_self(), truncatedThreadName(name).c_str());
}

std::string currentThreadName() {
    char buffer[kMaxThreadNameLength + 1] = {};
    if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) != 0) {
        return {};
    }
    return buffer;
}

std::thread startNamedThread(std::string name, std::function<void()> body) {
    return std::thread([name = std::move(name), body = std::move(body)] {
        setCurrentThreadName(name);
        body();
    });
}

}  // namespace platform
