// Several of the engine's task queues on one thread: each stays a sequence of its
// own, tasks run under the capture stamp of whoever posted them, and a queue can go
// while the others run on.
#include "platform/webrtc/CaptureStamp.h"
#include "platform/webrtc/SharedTaskThread.h"
#include "rtc_base/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ombrel::test {
namespace {

namespace webrtc = platform::webrtc;
using namespace std::chrono_literals;
using Queue = std::unique_ptr<::webrtc::TaskQueueBase, ::webrtc::TaskQueueDeleter>;

// Notes what it saw when it ran, and is noted when it is destroyed without running.
struct Seen {
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::optional<std::uint64_t>> stamps;
    std::vector<bool> current;
    std::atomic<int> dropped{0};

    void note(int id, ::webrtc::TaskQueueBase* queue) {
        std::lock_guard lock(mutex);
        order.push_back(id);
        threads.push_back(std::this_thread::get_id());
        stamps.push_back(webrtc::CaptureStamp::current());
        current.push_back(queue->IsCurrent());
    }
};

struct DropNote {
    explicit DropNote(Seen& seen) : seen(&seen) {}
    DropNote(DropNote&& other) noexcept
        : seen(std::exchange(other.seen, nullptr)), ran(other.ran) {}
    ~DropNote() {
        if (seen != nullptr && !ran) {
            ++seen->dropped;
        }
    }
    Seen* seen;
    bool ran = false;
};

void waitIdle(::webrtc::TaskQueueBase& queue) {
    rtc::Event done;
    queue.PostTask([&] { done.Set(); });
    ASSERT_TRUE(done.Wait(::webrtc::TimeDelta::Seconds(5)));
}

TEST(SharedTaskThread, QueuesShareTheThreadAndEachRunsInOrderUnderItsPostersStamp) {
    auto thread = webrtc::SharedTaskThread::Start("test-shared");
    Queue first = thread->CreateQueue();
    Queue second = thread->CreateQueue();
    Seen seen;
    {
        webrtc::CaptureStamp::Scope stamp(7);
        for (int i = 0; i < 3; ++i) {
            first->PostTask([&, i, q = first.get()] { seen.note(i, q); });
            second->PostTask([&, i, q = second.get()] { seen.note(10 + i, q); });
        }
    }
    // Due later than what is posted after it, and so run after it.
    first->PostDelayedTask([&, q = first.get()] { seen.note(99, q); },
                           ::webrtc::TimeDelta::Millis(30));
    first->PostTask([&, q = first.get()] { seen.note(3, q); });
    std::this_thread::sleep_for(80ms);
    waitIdle(*first);
    waitIdle(*second);

    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.order, (std::vector<int>{0, 10, 1, 11, 2, 12, 3, 99}));
    for (std::size_t i = 0; i < seen.order.size(); ++i) {
        EXPECT_EQ(seen.threads[i], seen.threads[0]);
        EXPECT_TRUE(seen.current[i]);
        EXPECT_EQ(seen.stamps[i], i < 6 ? std::optional<std::uint64_t>(7) : std::nullopt) << i;
    }
    EXPECT_NE(seen.threads[0], std::this_thread::get_id());
}

TEST(SharedTaskThread, DeletingAQueueWaitsForItsRunningTaskAndDropsTheRest) {
    auto thread = webrtc::SharedTaskThread::Start("test-shared");
    Queue going = thread->CreateQueue();
    Queue staying = thread->CreateQueue();
    Seen seen;
    rtc::Event started;
    std::atomic<bool> finished{false};
    going->PostTask([&] {
        started.Set();
        std::this_thread::sleep_for(50ms);
        finished = true;
    });
    for (int i = 0; i < 3; ++i) {
        going->PostTask([note = DropNote(seen)]() mutable { note.ran = true; });
    }
    going->PostDelayedTask([note = DropNote(seen)]() mutable { note.ran = true; },
                           ::webrtc::TimeDelta::Seconds(10));
    ASSERT_TRUE(started.Wait(::webrtc::TimeDelta::Seconds(5)));
    going.reset();
    EXPECT_TRUE(finished);
    EXPECT_EQ(seen.dropped, 4);

    // The other queue runs on.
    staying->PostTask([&, q = staying.get()] { seen.note(1, q); });
    waitIdle(*staying);
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.order, std::vector<int>{1});
}

}  // namespace
}  // namespace ombrel::test
