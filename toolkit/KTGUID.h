#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A GUID value: 16 bytes in canonical order, the order in which the text form writes
// them. Users, contacts, conferences, groups, meetings, events and photos are
// identified by GUIDs; protocol messages carry them in the wire layout below and the
// client keys objects by the upper-case text form.
class KTGUID {
  public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The zero GUID, which the protocol reads as "no GUID".
    constexpr KTGUID() = default;
    constexpr explicit KTGUID(const Bytes& canonical) : bytes_(canonical) {}

    // A new random (version 4) GUID.
    static KTGUID random();

    const Bytes& bytes() const { return bytes_; }
    bool isZero() const;

    // 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12.
    std::string string() const;

    auto operator<=>(const KTGUID&) const = default;

    // Wire form: the 16 bytes of a protocol field, in which the first three groups
    // (4, 2 and 2 bytes) stand least significant byte first and the last two in
    // canonical order. None for fewer than 16 bytes, and for all-zero data whose
    // length is a multiple of 4 (every real field has 16 bytes); bytes after the
    // 16th are not read.
    static std::optional<KTGUID> guidWithData(std::string_view wire);

    // The 16 wire bytes of `guid`; none gives 16 zero bytes, the protocol's "none".
    // A caller that needs a fresh identifier asks for KTGUID::random() itself.
    static std::string dataWithGUID(const std::optional<KTGUID>& guid);

    // The text form, or none for none.
    static std::optional<std::string> stringWithCFUUIDRef(const std::optional<KTGUID>& guid);

    // Parses the text form (either case); none for any other text.
    static std::optional<KTGUID> guidRef(std::string_view text);

  private:
    Bytes bytes_{};
};

template <>
struct std::hash<KTGUID> {
    std::size_t operator()(const KTGUID& guid) const noexcept;
};
