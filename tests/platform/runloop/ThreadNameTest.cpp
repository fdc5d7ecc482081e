/*
 * Checks each name in two ways: directly through the truncating function, and by starting a real
 * thread under that name which reads its own name back. Both must give the same kept text, so the
 * computed cut and the name the thread really bears cannot drift apart.
 */
#include "platform/runloop/ThreadName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    std::string given;
    std::string kept;
};

class ThreadNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ThreadNameTest, NameIsKeptUpToFifteenBytesAndWholeCharacters) {
    const NameCase& name = GetParam();
    EXPECT_EQ(platform::truncatedThreadName(name.given), name.kept);

    std::string seen;
    std::thread thread =
        platform::startNamedThread(name.given, [&] { seen = platform::currentThreadName(); });
    // The lambda writes `seen` on the new thread, so it may be read only after the join.
    thread.join();
    EXPECT_EQ(seen, name.kept);
}

INSTANTIATE_TEST_SUITE_P(Names, ThreadNameTest,
                         ::testing::Values(NameCase{"RingingTimer", "RingingTimer"},
                                           NameCase{"FifteenCharName", "FifteenCharName"},
                                           NameCase{"SixteenCharNames", "SixteenCharName"},
                                           // "é" is two bytes at 14 and 15: it goes whole.
                                           NameCase{"AudioDeviceMod\xC3\xA9le", "AudioDeviceMod"},
                                           NameCase{"", ""}));

}  // namespace
