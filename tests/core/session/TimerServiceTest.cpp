/*
 * Checks how one offset in milliseconds ties server time to the local clock: add applies it,
 * serverTime takes it away, and a reference timestamp derives it from the current clock. The last
 * case shares a timer between one writer and three readers.
 */
#include "core/services/TimerService.h"
#include "platform/log/Log.h"
#include "toolkit/KTDateAdditions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(TimerService, AddMovesAServerTimeOntoTheLocalClockTruncatingTowardZero) {
    TimerService timer;
    timer.setEcart(1500);
    // 1000.7 + 1500 is 2500.7, cut to 2500. With the negative offset below, -499.3 becomes -499,
    // where rounding down would give -500.
    EXPECT_EQ(timer.add(1000.7), 2500);
    timer.setEcart(-1500);
    EXPECT_EQ(timer.add(1000.7), -499);
}

TEST(TimerService, ServerTimeIsTheInverseOfAdd) {
    TimerService timer;
    timer.setEcart(1500);
    EXPECT_EQ(timer.serverTime(2500), 1000);
    // 123456 goes to 121956 and back, so the two calls cancel out exactly for whole milliseconds.
    EXPECT_EQ(timer.add(static_cast<double>(timer.serverTime(123456))), 123456);
}

TEST(TimerService, AReferenceMeasuresTheOffsetAndZeroResetsItKeepingTheReference) {
    TimerService timer;
    const std::int64_t server = KTDateAdditions::currentTimeInMillis() - 60000;
    timer.setReferenceTimestamp(server);
    EXPECT_EQ(timer.referenceTimestamp(), server);
    // The offset is the local clock minus the reference, so it is at least the 60000 subtracted
    // above. The upper bound leaves ten seconds for a slow machine.
    EXPECT_GE(timer.ecart(), 60000);
    EXPECT_LT(timer.ecart(), 70000);

    // Zero is a reset and not a time: the offset goes back to 0 but the last real reference stays.
    timer.setReferenceTimestamp(0);
    EXPECT_EQ(timer.ecart(), 0);
    EXPECT_EQ(timer.referenceTimestamp(), server);
}

// Log-in handlers write the offset on their queue while conference handlers read it
// on theirs; the tsan preset runs this case.
TEST(TimerService, OneWriterAndReadersOnOtherThreadsShareTheOffset) {
    platform::log::ScopedCapture quiet;  // a line per reference set
    platform::log::setDefaultSinksEnabled(false);
    TimerService timer;
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const std::int64_t local = timer.add(0.0);
                EXPECT_TRUE(local == 0 || local % 1000 == 0);
                (void)timer.serverTime(local);
                (void)timer.referenceTimestamp();
            }
        });
    }
    const std::int64_t now = KTDateAdditions::currentTimeInMillis();
    for (int i = 1; i <= 2000; ++i) {
        timer.setReferenceTimestamp(now - 1000 * (i % 7));
        timer.setEcart(1000 * (i % 5));
    }
    // The readers loop until this is set. They hold the timer and the flag by reference, so they
    // must be joined before either goes out of scope.
    done = true;
    for (auto& reader : readers) {
        reader.join();
    }
    platform::log::setDefaultSinksEnabled(true);
}

}  // namespace
