/*
 * Converts GUIDs between canonical bytes, upper-case text and the wire layout. Values are stored
 * canonically, so only guidWithData and dataWithGUID reorder bytes, while libuuid, which uses the
 * same canonical order, makes random values and handles the text.
 */
#include "toolkit/KTGUID.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cstring>

namespace {

// Wire byte i holds canonical byte kWireOrder[i]; the mapping is its own inverse.
constexpr std::array<std::size_t, 16> kWireOrder = {3, 2, 1,  0,  5,  4,  7,  6,
                                                    8, 9, 10, 11, 12, 13, 14, 15};

constexpr std::size_t kTextLength = 36;

}  // namespace

KTGUID KTGUID::random() {
    uuid_t value;
    uuid_generate_random(value);
    Bytes bytes;
    std::memcpy(bytes.data(), value, bytes.size());
    return KTGUID(bytes);
}

bool KTGUID::isZero() const {
    return std::all_of(bytes_.begin(), bytes_.end(), [](std::uint8_t b) { return b == 0; });
}

std::string KTGUID::string() const {
    uuid_t value;
    std::memcpy(value, bytes_.data(), bytes_.size());
    char text[kTextLength + 1];
    uuid_unparse_upper(value, text);
    return std::string(text, kTextLength);
}

std::optional<KTGUID> KTGUID::guidWithData(std::string_view wire) {
    if (wire.size() < 16) {
        return std::nullopt;
    }
    // The test covers the whole input, not just its first 16 bytes: 16 or 20 zero bytes give
    // nullopt, 17 give the zero GUID.
    bool allZero = std::all_of(wire.begin(), wire.end(), [](char b) { return b == 0; });
    if (allZero) {
        if (wire.size() % 4 == 0) {
            return std::nullopt;
        }
        return KTGUID();
    }
    Bytes canonical;
    for (std::size_t i = 0; i < canonical.size(); ++i) {
        // Wire bytes 33 22 11 00 become 00 11 22 33: i = 0 puts 33 at place 3 and i = 3 puts 00 at
        // place 0.
        canonical[kWireOrder[i]] = static_cast<std::uint8_t>(wire[i]);
    }
    return KTGUID(canonical);
}

std::string KTGUID::dataWithGUID(const std::optional<KTGUID>& guid) {
    std::string wire(16, '\0');
    if (!guid) {
        return wire;
    }
    for (std::size_t i = 0; i < wire.size(); ++i) {
        wire[i] = static_cast<char>(guid->bytes_[kWireOrder[i]]);
    }
    return wire;
}

std::optional<std::string> KTGUID::stringWithCFUUIDRef(const std::optional<KTGUID>& guid) {
    if (!guid) {
        return std::nullopt;
    }
    return guid->string();
}

std::optional<KTGUID> KTGUID::guidRef(std::string_view text) {
    if (text.size() != kTextLength) {
        return std::nullopt;
    }
    // uuid_parse needs a terminated string, which a view does not promise.
    char terminated[kTextLength + 1];
    std::memcpy(terminated, text.data(), kTextLength);
    terminated[kTextLength] = '\0';
    uuid_t value;
    if (uuid_parse(terminated, value) != 0) {
        return std::nullopt;
    }
    Bytes bytes;
    std::memcpy(bytes.data(), value, bytes.size());
    return KTGUID(bytes);
}

std::size_t std::hash<KTGUID>::operator()(const KTGUID& guid) const noexcept {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::memcpy(&high, guid.bytes().data(), 8);
    std::memcpy(&low, guid.bytes().data() + 8, 8);
    // A plain XOR would give 0 for every GUID with equal halves; multiplying one half first
    // spreads them.
    return std::hash<std::uint64_t>{}(high ^ (low * 0x9E3779B97F4A7C15ull));
}
