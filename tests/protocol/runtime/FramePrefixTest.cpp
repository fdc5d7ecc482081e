// The one frame prefix of the session protocol: what it writes, and the bounds every
// reader (client, stand-in server, tests) applies to what it reads.
#include "protocol/runtime/FramePrefix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using ombrel::protocol::FramePrefix;
using Status = FramePrefix::Status;

// Checks the varint length prefix in both directions. The first test writes lengths on either side
// of the points where the prefix grows, then decodes them with decode(), which takes no cap and
// accepts all 32 bits. The second uses read(), which also applies a cap and the largest message
// length, and sorts incomplete, malformed and oversized input into separate statuses.
TEST(FramePrefix, WritesOneToFiveBytesAndReadsThemBack) {
    struct Case {
        std::uint32_t length;
        std::string prefix;
    };
    // Each byte carries seven bits, so 127 fits in one and 128 needs two. The fifth byte has only
    // four bits left to give, hence 0F at the end for 0xFFFFFFFF. The explicit sizes keep the NUL
    // byte of length 0.
    const Case cases[] = {
        {0, std::string("\x00", 1)},
        {1, std::string("\x01", 1)},
        {127, std::string("\x7f", 1)},
        {128, std::string("\x80\x01", 2)},
        {(1u << 14) - 1, std::string("\xff\x7f", 2)},
        {1u << 14, std::string("\x80\x80\x01", 3)},
        {1u << 21, std::string("\x80\x80\x80\x01", 4)},
        {1u << 28, std::string("\x80\x80\x80\x80\x01", 5)},
        {0x7FFFFFFFu, std::string("\xff\xff\xff\xff\x07", 5)},
        {0xFFFFFFFFu, std::string("\xff\xff\xff\xff\x0f", 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(FramePrefix::write(c.length), c.prefix);
        EXPECT_EQ(FramePrefix::sizeOf(c.length), c.prefix.size());
        // Trailing bytes prove that decoding stops at the end of the prefix and that size leaves
        // out the body.
        const std::string followed = c.prefix + "body";
        const FramePrefix decoded = FramePrefix::decode(
            std::span(reinterpret_cast<const std::uint8_t*>(followed.data()), followed.size()));
        EXPECT_EQ(decoded.status, Status::Complete);
        EXPECT_EQ(decoded.length, c.length);
        EXPECT_EQ(decoded.size, c.prefix.size());
    }
    // The literal is split because a, b and c are hexadecimal digits and would otherwise be taken
    // into the \x03 escape.
    EXPECT_EQ(FramePrefix::frame("abc"), std::string("\x03"
                                                     "abc",
                                                     4));
}

TEST(FramePrefix, ReadRefusesWhatIsNoLengthAndWhatIsAboveTheCap) {
    struct Case {
        const char* name;
        std::string bytes;
        Status status;
        std::uint32_t length;  // when Complete or Oversize
    };
    const std::size_t cap = 1024;
    // Four continued bytes may still be completed by a fifth, but five cannot. 0x80000000 is
    // Malformed rather than Oversize, although it exceeds the cap as well.
    const Case cases[] = {
        {"nothing yet", "", Status::NeedMore, 0},
        {"unfinished prefix", std::string("\x80\x80", 2), Status::NeedMore, 0},
        {"four bytes, all continued", std::string("\xff\xff\xff\xff", 4), Status::NeedMore, 0},
        {"six prefix bytes", std::string("\x80\x80\x80\x80\x80\x01", 6), Status::Malformed, 0},
        {"five bytes, all continued", std::string("\x80\x80\x80\x80\x80", 5), Status::Malformed, 0},
        {"above 32 bits", std::string("\xff\xff\xff\xff\x7f", 5), Status::Malformed, 0},
        {"above the largest message", FramePrefix::write(0x80000000u), Status::Malformed, 0},
        {"above the cap", FramePrefix::write(1025), Status::Oversize, 1025},
        {"the cap itself", FramePrefix::write(1024), Status::Complete, 1024},
        {"empty frame", std::string("\x00", 1), Status::Complete, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FramePrefix prefix = FramePrefix::read(c.bytes, cap);
        EXPECT_EQ(prefix.status, c.status);
        // For the other statuses the 0 in the table is only a filler and is not compared. An
        // oversized prefix still reports its length and size, here 1025 in two bytes.
        if (c.status == Status::Complete || c.status == Status::Oversize) {
            EXPECT_EQ(prefix.length, c.length);
            EXPECT_EQ(prefix.size, FramePrefix::sizeOf(c.length));
        }
    }
    // The largest message there can be, when the cap allows it.
    const FramePrefix largest =
        FramePrefix::read(FramePrefix::write(0x7FFFFFFFu), std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(largest.status, Status::Complete);
    EXPECT_EQ(largest.length, 0x7FFFFFFFu);
}

}  // namespace
