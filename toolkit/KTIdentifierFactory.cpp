#include "toolkit/KTIdentifierFactory.h"

#include <uuid/uuid.h>

#include <atomic>

namespace {

// Unsigned, so that even an overflow would be defined; at one number per
// nanosecond it would take three centuries to reach the signed limit.
std::atomic<std::uint64_t> identifierCounter{0};

}  // namespace

std::int64_t KTIdentifierFactory::nextId() {
    return static_cast<std::int64_t>(identifierCounter.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::int64_t KTIdentifierFactory::createNumberIdentifier() {
    return nextId();
}

std::string KTIdentifierFactory::createGUIDStringIdentifier() {
    uuid_t guid;
    uuid_generate_random(guid);
    char text[37];
    uuid_unparse_upper(guid, text);
    return text;
}
