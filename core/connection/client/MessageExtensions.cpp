#include "core/connection/client/MessageExtensions.h"

#include <atomic>

namespace {

// Unsigned, so that the wrap after 2^31 - 1 is defined; read back as signed.
std::atomic<std::uint32_t> lastMessageId{0};

}  // namespace

std::int32_t MessageExtensions::nextId() {
    return static_cast<std::int32_t>(lastMessageId.fetch_add(1, std::memory_order_relaxed) + 1);
}
