/*
 * Checks how KTGUID converts between a value, its upper-case text and its sixteen wire bytes.
 * Fixed vectors pin the byte order in both directions, and random values then go out and back
 * through each form. An absent GUID is std::nullopt in code and sixteen zero bytes on the wire, so
 * the remaining cases settle which data and which texts give no value.
 */
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Reads two digits per byte, so "0A1B" gives 0A and 1B. An odd last digit is dropped, since the
// loop needs i + 1 inside the string, and std::stoi throws if a pair yields no number.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

// Text form and wire bytes as Python gives them: str(uuid.UUID(t)).upper() and
// uuid.UUID(t).bytes_le, the layout of the protocol's GUID fields.
struct WireCase {
    const char* text;
    const char* bytesLe;
};

// The first three groups are byte-reversed on the wire and the last two are not:
// 00010203-0405-0607 becomes 03020100 0504 0706, while 0809 and the rest stay as written.
constexpr WireCase kPythonVectors[] = {
    {"00010203-0405-0607-0809-0A0B0C0D0E0F", "030201000504070608090A0B0C0D0E0F"},
    {"00112233-4455-6677-8899-AABBCCDDEEFF", "33221100554477668899AABBCCDDEEFF"},
    {"6BA7B810-9DAD-11D1-80B4-00C04FD430C8", "10B8A76BAD9DD11180B400C04FD430C8"},
    {"F81D4FAE-7DEC-11D0-A765-00A0C91E6BF6", "AE4F1DF8EC7DD011A76500A0C91E6BF6"},
    {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFE", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE"},
};

TEST(GUIDTest, WireAndTextFormsMatchPythonBytesLe) {
    for (const WireCase& vector : kPythonVectors) {
        SCOPED_TRACE(vector.text);
        std::optional<KTGUID> parsed = KTGUID::guidRef(vector.text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(KTGUID::dataWithGUID(parsed), fromHex(vector.bytesLe));

        std::optional<KTGUID> fromWire = KTGUID::guidWithData(fromHex(vector.bytesLe));
        ASSERT_TRUE(fromWire);
        EXPECT_EQ(*fromWire, *parsed);
        EXPECT_EQ(KTGUID::stringWithCFUUIDRef(fromWire), vector.text);
    }
}

TEST(GUIDTest, WireDataThatHoldsNoGUID) {
    struct Case {
        const char* name;
        std::string data;
        bool hasGUID;
    };
    // Length matters as well as content: 16 and 20 zero bytes hold no GUID, yet 17 zero bytes do.
    const Case cases[] = {
        {"empty", "", false},
        {"15 bytes", fromHex("000102030405060708090A0B0C0D0E"), false},
        {"16 zero bytes", std::string(16, '\0'), false},
        {"20 zero bytes", std::string(20, '\0'), false},
        {"17 zero bytes", std::string(17, '\0'), true},
        {"17 bytes", fromHex("000102030405060708090A0B0C0D0E0FFF"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KTGUID::guidWithData(c.data).has_value(), c.hasGUID);
    }
    // The seventeenth byte, FF, leaves no trace in the text.
    EXPECT_EQ(KTGUID::guidWithData(fromHex("000102030405060708090A0B0C0D0E0FFF"))->string(),
              "03020100-0504-0706-0809-0A0B0C0D0E0F");
}

TEST(GUIDTest, NoneIsSixteenZeroBytesOnTheWire) {
    EXPECT_EQ(KTGUID::dataWithGUID(std::nullopt), std::string(16, '\0'));
    EXPECT_FALSE(KTGUID::guidWithData(KTGUID::dataWithGUID(std::nullopt)));
    EXPECT_FALSE(KTGUID::stringWithCFUUIDRef(std::nullopt));
}

TEST(GUIDTest, RandomGUIDsRoundTripAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        KTGUID guid = KTGUID::random();
        std::string text = guid.string();
        ASSERT_EQ(text.size(), 36u);
        // Groups of 8, 4, 4 and 4 digits, each followed by a hyphen, put the hyphens at 8, 13, 18
        // and 23.
        for (std::size_t position : {8u, 13u, 18u, 23u}) {
            EXPECT_EQ(text[position], '-');
        }
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos);
        EXPECT_EQ(KTGUID::guidRef(text), guid);
        EXPECT_EQ(KTGUID::guidWithData(KTGUID::dataWithGUID(guid)), guid);
        seen.insert(text);
    }
    // A set drops repeats, so 64 entries mean that no two texts were equal.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(GUIDTest, TextThatIsNoGUID) {
    for (const char* text :
         {"", "not a guid", "00112233-4455-6677-8899-AABBCCDDEEF",
          "00112233-4455-6677-8899-AABBCCDDEEFFF", "00112233+4455-6677-8899-AABBCCDDEEFF",
          "0011223G-4455-6677-8899-AABBCCDDEEFF"}) {
        EXPECT_FALSE(KTGUID::guidRef(text)) << text;
    }
    EXPECT_EQ(KTGUID::guidRef("00112233-4455-6677-8899-aabbccddeeff")->string(),
              "00112233-4455-6677-8899-AABBCCDDEEFF");
    // The length of 37 keeps the final NUL in the view; without it the text would stop at 36
    // characters and parse.
    EXPECT_FALSE(KTGUID::guidRef(std::string_view("00112233-4455-6677-8899-AABBCCDDEEFF\0", 37)));
}

}  // namespace
