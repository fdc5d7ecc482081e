/*
 * Checks how FrameReader cuts a byte stream back into length-prefixed frames. The tests append
 * bytes and then call next(), which fills the caller's string and returns Frame, or returns
 * another status when it has no frame to give. FramePrefix builds the valid input; hand-written
 * bytes give the broken prefixes.
 */
#include "protocol/runtime/FramePrefix.h"
#include "server/FrameReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ombrel::protocol::FramePrefix;
using ombrel::server::FrameReader;

TEST(FrameReader, FramesSplitAnywhereComeOutWhole) {
    std::string body(300, 'x');
    body[0] = 'a';
    body[299] = 'z';
    std::string stream = FramePrefix::frame(body) + FramePrefix::frame("second");
    // A length of 300 needs a two-byte prefix, so one-byte pieces cut the prefix as well as the
    // body. The last size delivers both frames in one append, hence the inner loop.
    for (std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, stream.size()}) {
        FrameReader reader(1024);
        std::vector<std::string> frames;
        std::string frame;
        for (std::size_t start = 0; start < stream.size(); start += piece) {
            reader.append(std::string_view(stream).substr(start, piece));
            while (reader.next(frame) == FrameReader::Status::Frame) {
                frames.push_back(frame);
            }
        }
        ASSERT_EQ(frames.size(), 2u) << piece;
        EXPECT_EQ(frames[0], body);
        EXPECT_EQ(frames[1], "second");
    }
}

TEST(FrameReader, EmptyFramesAreSkipped) {
    FrameReader reader(16);
    // The explicit length keeps the two zero bytes, which would otherwise end the string at once.
    reader.append(std::string("\x00\x00", 2) + FramePrefix::frame("ab"));
    std::string frame;
    ASSERT_EQ(reader.next(frame), FrameReader::Status::Frame);
    EXPECT_EQ(frame, "ab");
    EXPECT_EQ(reader.next(frame), FrameReader::Status::NeedMore);
}

TEST(FrameReader, BadPrefixesAreRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        FrameReader::Status status;
    };
    // The cap is inclusive: 1025 is refused from the prefix alone, while 1024 waits for its body.
    const Case cases[] = {
        {"six prefix bytes", std::string("\x80\x80\x80\x80\x80\x01", 6),
         FrameReader::Status::Malformed},
        {"above 32 bits", std::string("\xff\xff\xff\xff\x7f", 5), FrameReader::Status::Malformed},
        {"above the cap", FramePrefix::write(1025), FrameReader::Status::Oversize},
        {"cap itself, body pending", FramePrefix::write(1024), FrameReader::Status::NeedMore},
        {"unfinished prefix", std::string("\x80\x80", 2), FrameReader::Status::NeedMore},
    };
    for (const auto& c : cases) {
        FrameReader reader(1024);
        reader.append(c.bytes);
        std::string frame;
        EXPECT_EQ(reader.next(frame), c.status) << c.name;
    }
}

}  // namespace
