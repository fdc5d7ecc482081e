#include "server/FrameReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FrameReader, LengthPrefixTakesOneToFiveBytes) {
    struct Case {
        std::uint32_t length;
        std::string prefix;
    };
    const Case cases[] = {
        {1, std::string("\x01", 1)},
        {127, std::string("\x7f", 1)},
        {128, std::string("\x80\x01", 2)},
        {(1u << 14) - 1, std::string("\xff\x7f", 2)},
        {1u << 14, std::string("\x80\x80\x01", 3)},
        {1u << 21, std::string("\x80\x80\x80\x01", 4)},
        {1u << 28, std::string("\x80\x80\x80\x80\x01", 5)},
        {0xFFFFFFFFu, std::string("\xff\xff\xff\xff\x0f", 5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FrameReader::varint(c.length), c.prefix) << c.length;
    }
}

TEST(FrameReader, FramesSplitAnywhereComeOutWhole) {
    std::string body(300, 'x');
    body[0] = 'a';
    body[299] = 'z';
    std::string stream = FrameReader::frame(body) + FrameReader::frame("second");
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
    reader.append(std::string("\x00\x00", 2) + FrameReader::frame("ab"));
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
    const Case cases[] = {
        {"six prefix bytes", std::string("\x80\x80\x80\x80\x80\x01", 6),
         FrameReader::Status::Malformed},
        {"above 32 bits", std::string("\xff\xff\xff\xff\x7f", 5), FrameReader::Status::Malformed},
        {"above the cap", FrameReader::varint(1025), FrameReader::Status::Oversize},
        {"cap itself, body pending", FrameReader::varint(1024), FrameReader::Status::NeedMore},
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
