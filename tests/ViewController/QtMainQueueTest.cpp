#include "ViewController/Shell/QtMainQueue.h"
#include "tests/ViewController/support/UiTest.h"
#include "tests/platform/runloop/MainQueueContract.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ombrel::testing {

// Runs the cases every main queue passes against the Qt one, in Qt's event loop.
struct QtDriver {
    ombrel::ui::QtMainQueue qt;

    platform::MainQueue& queue() { return qt; }
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
        return QTest::qWaitFor(done, static_cast<int>(patience.count()));
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, MainQueueContract, QtDriver);

}  // namespace ombrel::testing

namespace {

using namespace std::chrono_literals;
using ombrel::ui::QtMainQueue;

class QtMainQueueTest : public ombrel::testing::UiTest {};

TEST_F(QtMainQueueTest, IsMadeOnTheGuiThreadOnly) {
    std::atomic<bool> refused{false};
    std::thread other([&] {
        try {
            QtMainQueue queue;
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    other.join();
    EXPECT_TRUE(refused.load());
}

// A modal dialog runs an event loop of its own inside a job: the queue goes on there.
TEST_F(QtMainQueueTest, JobsGoOnInsideAnEventLoopThatAJobOpens) {
    std::vector<int> order;
    mainQueue().post([&] {
        QEventLoop nested;
        mainQueue().post([&] { order.push_back(2); });
        mainQueue().postAfter(5ms, [&] {
            order.push_back(3);
            nested.quit();
        });
        order.push_back(1);
        nested.exec();
        order.push_back(4);
    });
    ASSERT_TRUE(processEventsUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

// A flood of jobs, each posting the next, leaves room for Qt's own events.
TEST_F(QtMainQueueTest, AFloodOfJobsDoesNotStarveQtsOwnEvents) {
    bool timerFired = false;
    QTimer::singleShot(0, [&] { timerFired = true; });
    std::function<void()> again;
    int jobs = 0;
    again = [&] {
        ++jobs;
        if (!timerFired) {
            mainQueue().post(again);
        }
    };
    mainQueue().post(again);
    ASSERT_TRUE(processEventsUntil([&] { return timerFired; }));
    processEvents();
    EXPECT_GT(jobs, 0);
}

TEST_F(QtMainQueueTest, JobsLeftWhenTheQueueGoesAreDroppedUnrun) {
    auto queue = std::make_unique<QtMainQueue>();
    bool ran = false;
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    queue->post([&ran, held = std::move(held)] { ran = true; });
    queue->postAfter(1ms, [&ran] { ran = true; });
    queue.reset();
    EXPECT_TRUE(watch.expired());
    QTest::qWait(20);
    EXPECT_FALSE(ran);
}

// The last holder of the queue may be a worker thread: the queue then runs nothing
// more and goes with the GUI thread's next turn.
TEST_F(QtMainQueueTest, AQueueDroppedOnAnotherThreadRunsNothingMore) {
    auto queue = std::make_shared<QtMainQueue>();
    bool ran = false;
    queue->post([&ran] { ran = true; });
    std::thread other([queue = std::move(queue)]() mutable { queue.reset(); });
    other.join();
    QTest::qWait(20);
    processEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
