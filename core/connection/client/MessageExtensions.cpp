#include "core/connection/client/MessageExtensions.h"

#include <atomic>
#include <limits>

namespace {

std::atomic<std::int32_t> lastMessageId{0};

}  // namespace

std::int32_t MessageExtensions::idAfter(std::int32_t last) {
    // A peer reads the id as a signed 32-bit number: 0 and negative ids are never sent.
    return last < 1 || last == std::numeric_limits<std::int32_t>::max() ? 1 : last + 1;
}

std::int32_t MessageExtensions::nextId() {
    std::int32_t last = lastMessageId.load(std::memory_order_relaxed);
    std::int32_t next = idAfter(last);
    while (!lastMessageId.compare_exchange_weak(last, next, std::memory_order_relaxed)) {
        next = idAfter(last);
    }
    return next;
}
