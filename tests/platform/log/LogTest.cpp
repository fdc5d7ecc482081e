/*
 * Checks which lines reach a capture sink, in what order and how they are formatted, filtered and
 * cut. Each test opens a ScopedCapture, logs through the free functions and reads the collected
 * lines back. The minimum level and the default sinks are shared by the whole process, so the
 * fixture changes them before a test and puts them back after it.
 */
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::log::Level;

class LogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::log::setDefaultSinksEnabled(false);
        // Saved because some tests raise the level and leave it raised; TearDown restores it, also
        // when an ASSERT has ended the test early.
        previous_ = platform::log::minimumLevel();
    }
    void TearDown() override {
        platform::log::setMinimumLevel(previous_);
        platform::log::setDefaultSinksEnabled(true);
    }
    Level previous_{};
};

TEST_F(LogTest, CaptureSinkKeepsTaggedLinesInOrder) {
    platform::log::ScopedCapture capture;
    platform::log::info("CONNECTION", "None => Connecting");
    platform::log::error("KTTimer", "KTTimer -- stopped (KeepAliveTimer)");

    auto lines = capture.sink().lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].tag, "CONNECTION");
    EXPECT_EQ(lines[0].text, "None => Connecting");
    EXPECT_EQ(lines[1].level, Level::Error);
    EXPECT_TRUE(capture.sink().contains("stopped"));
}

TEST_F(LogTest, LinesBelowTheMinimumLevelAreDropped) {
    platform::log::ScopedCapture capture;
    platform::log::setMinimumLevel(Level::Warning);
    platform::log::info("T", "dropped");
    platform::log::warning("T", "kept");
    auto lines = capture.sink().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "kept");
}

// Calls vwritef as the media glue's trace facility does.
void cutLine(std::size_t maximumLength, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void cutLine(std::size_t maximumLength, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The variadic tail must go on as a va_list, which is valid only between va_start and va_end.
    platform::log::vwritef(Level::Info, "ombrel", maximumLength, format, arguments);
    va_end(arguments);
}

TEST_F(LogTest, PrintfLinesAreFormattedWholeOrCutWhereAsked) {
    platform::log::ScopedCapture capture;
    const std::string longText(1000, 'x');  // past the buffer on the stack
    platform::log::writef(Level::Warning, "MediaAPI", "peer : %s type : %i", "abc", 2);
    platform::log::writef(Level::Info, "MediaAPI", "%s!", longText.c_str());
    cutLine(255, "%s", longText.c_str());
    cutLine(4, "%d", 123456);
    // A maximum of 0 means no limit: all 1000 characters come through, where 4 turns 123456 into
    // "1234".
    cutLine(0, "%s", longText.c_str());
    // Raised only now, so the five lines before it are kept and the Info line after it is the one
    // dropped.
    platform::log::setMinimumLevel(Level::Error);
    platform::log::writef(Level::Info, "MediaAPI", "dropped %d", 1);

    const auto lines = capture.sink().lines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].level, Level::Warning);
    EXPECT_EQ(lines[0].tag, "MediaAPI");
    EXPECT_EQ(lines[0].text, "peer : abc type : 2");
    EXPECT_EQ(lines[1].text, longText + "!");
    EXPECT_EQ(lines[2].tag, "ombrel");
    EXPECT_EQ(lines[2].text, std::string(255, 'x'));
    EXPECT_EQ(lines[3].text, "1234");
    EXPECT_EQ(lines[4].text, longText);
}

TEST_F(LogTest, CaptureEndsWithItsScope) {
    // Captures stack: the inner one is added beside the outer, so "both" reaches the two of them.
    // Once the inner scope ends, "outer only" still reaches the outer one, which then holds 2
    // lines.
    auto outer = std::make_unique<platform::log::ScopedCapture>();
    {
        platform::log::ScopedCapture inner;
        platform::log::info("T", "both");
        EXPECT_EQ(inner.sink().lines().size(), 1u);
    }
    platform::log::info("T", "outer only");
    EXPECT_EQ(outer->sink().lines().size(), 2u);
}

TEST_F(LogTest, LinesFromManyThreadsAreAllKept) {
    platform::log::ScopedCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i) {
                platform::log::info("T", "line");
            }
        });
    }
    // Joined before counting, so that all 4 * 250 = 1000 lines have been written.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(capture.sink().lines().size(), 1000u);
}

}  // namespace
