/*
 * Checks that blocks given to KTBlocks::performBlock run on the main queue once their delay is
 * over, unless their handle is cancelled first. The fixture's queue moves only when a test runs
 * it, so a test can post and cancel blocks before any of them runs.
 */
#include "platform/runloop/ScopedMainQueue.h"
#include "toolkit/KTBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

class BlocksTest : public ::testing::Test {
  protected:
    // Gives up after ten seconds, so a block that never runs fails the test instead of hanging it.
    bool runUntil(const std::function<bool()>& predicate) {
        return main_.queue().runUntil(predicate, 10s);
    }
    platform::ScopedMainQueue main_;
};

TEST_F(BlocksTest, BlockRunsOnTheMainQueueAfterItsDelay) {
    std::vector<std::string> ran;
    // Posted first but due last, so the final order shows that the delay decides and not the order
    // of posting.
    KTBlockHandle later = KTBlocks::performBlock([&] { ran.push_back("later"); }, 0.02);
    KTBlockHandle sooner = KTBlocks::performBlock(
        [&](const std::any& object) {
            // The cast must name the exact type passed as the object; hence the explicit
            // std::string below.
            ran.push_back(std::any_cast<std::string>(object));
            EXPECT_TRUE(main_.queue().isMainThread());
        },
        std::string("sooner"), 0.0);
    ASSERT_TRUE(later);
    ASSERT_TRUE(sooner);
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(runUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran, (std::vector<std::string>{"sooner", "later"}));

    KTBlocks::cancelBlock(later);  // after it ran: no effect
    EXPECT_EQ(ran.size(), 2u);
}

TEST_F(BlocksTest, CancelledBlockNeverRuns) {
    std::atomic<int> cancelledRuns{0};
    bool markerRan = false;
    KTBlockHandle cancelled = KTBlocks::performBlock([&] { ++cancelledRuns; }, 0.01);
    KTBlockHandle fromOtherThread = KTBlocks::performBlock([&] { ++cancelledRuns; }, 0.01);
    KTBlocks::cancelBlock(cancelled);
    // Joined at once, so this cancel is complete before the queue runs.
    std::thread([&] { KTBlocks::cancelBlock(fromOtherThread); }).join();
    // Due after both cancelled blocks (0.05 against 0.01), so once it has run, their turn has
    // passed.
    KTBlocks::performBlock([&] { markerRan = true; }, 0.05);

    ASSERT_TRUE(runUntil([&] { return markerRan; }));
    EXPECT_EQ(cancelledRuns.load(), 0);
    EXPECT_TRUE(cancelled->isCancelled());
}

TEST_F(BlocksTest, NoBlockNoHandle) {
    // An empty function is refused with a null handle, and cancelBlock() accepts that null.
    EXPECT_EQ(KTBlocks::performBlock(std::function<void()>(), 0.1), nullptr);
    EXPECT_EQ(KTBlocks::performBlock(std::function<void(const std::any&)>(), 1, 0.1), nullptr);
    KTBlocks::cancelBlock(nullptr);
    // Zero jobs drained: the refused calls posted nothing.
    EXPECT_EQ(main_.queue().drain(), 0u);
}

TEST_F(BlocksTest, HandleCalledDirectlyRunsOrCancels) {
    int runs = 0;
    KTDelayedBlock handle([&] { ++runs; });
    // False runs the block and true cancels it, so the count reaches 1 here and the call after the
    // cancel leaves it there.
    handle(false);
    handle(true);
    handle(false);
    EXPECT_EQ(runs, 1);
}

}  // namespace
