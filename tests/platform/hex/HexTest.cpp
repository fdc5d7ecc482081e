/*
 * Checks the hex encoder and decoder against fixed byte strings, a zero byte and bytes above 0x7f
 * among them. One test pins the digits for a given letter case and separator, the other walks a
 * table that pairs each text with its bytes or its refusal.
 */
#include "platform/hex/Hex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using platform::hex::Blanks;
using platform::hex::Letters;

TEST(Hex, EncodesEveryByteInEitherCaseWithAnySeparator) {
    // The explicit length keeps the leading zero byte; built from the literal alone, the string
    // would be empty.
    const std::string bytes("\x00\x0a\x7f\x80\xff", 5);
    EXPECT_EQ(platform::hex::encode(bytes), "000a7f80ff");
    EXPECT_EQ(platform::hex::encode(bytes, Letters::Upper, " "), "00 0A 7F 80 FF");
    EXPECT_EQ(platform::hex::encode(""), "");
    EXPECT_EQ(platform::hex::encode("\x01", Letters::Upper, " "), "01");
}

TEST(Hex, DecodesDigitPairsAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        Blanks blanks;
        // Null means the text is refused, which differs from the empty string that decoding ""
        // yields.
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"", Blanks::Refused, std::string()},
        {"000a7F80fF", Blanks::Refused, std::string("\x00\x0a\x7f\x80\xff", 5)},
        {"0A 1b\n2C", Blanks::Skipped, std::string("\x0a\x1b\x2c", 3)},
        {"0A 1B", Blanks::Refused, std::nullopt},
        {"abc", Blanks::Refused, std::nullopt},    // odd number of digits
        {"0 A 1", Blanks::Skipped, std::nullopt},  // odd once the blanks are gone
        {"0g", Blanks::Refused, std::nullopt},     // no digit
        {"0x1f", Blanks::Skipped, std::nullopt},   // no prefixes either
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::hex::decode(c.text, c.blanks), c.bytes) << c.text;
    }
}

}  // namespace
