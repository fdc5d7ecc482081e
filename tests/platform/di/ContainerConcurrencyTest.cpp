/*
 * Tests the container when several threads use it at once. The first test lines up threads to ask
 * for one shared object while it is still being made, and counts constructions. The second has two
 * threads each making an object that needs the other's, with a Rendezvous holding both makers open
 * until they overlap.
 */
#include "platform/di/Container.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using platform::di::Container;
using platform::di::CycleError;
using platform::di::Scope;

// Global because the constructor, called by the container, has no other way to report to the test,
// which sets it to zero first.
std::atomic<int> slowServicesMade{0};

class SlowSharedService {
  public:
    static constexpr Scope kContainerScope = Scope::Shared;
    SlowSharedService() {
        ++slowServicesMade;
        // Keeps the making open while the other threads ask for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST(ContainerConcurrencyTest, ConcurrentLookupsOfASharedInstanceMakeOneObject) {
    slowServicesMade = 0;
    Container container;
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<SlowSharedService>> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            // A starting line: no thread looks anything up until all eight are running, so the
            // lookups fall within the 20 ms of the constructor.
            while (ready.load() < kThreads) {
                std::this_thread::yield();
            }
            // Each thread writes its own slot of a vector sized beforehand, so no lock is needed;
            // the slots are read after the joins.
            seen[t] = container.object<SlowSharedService>();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(slowServicesMade.load(), 1);
    for (const auto& service : seen) {
        EXPECT_EQ(service, seen[0]);
    }
}

// Two threads each make one of two objects that need each other. Whichever way
// the threads interleave, both must end with a CycleError rather than wait forever.
class Rendezvous {
  public:
    void arriveAndWait() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        // The count never falls, so a maker that runs again later passes at once. The limit of 10
        // seconds lets a maker go on if the other never comes.
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= 2; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
};

class CrossB;
class CrossA {
  public:
    std::shared_ptr<CrossB> b;
};
class CrossB {
  public:
    std::shared_ptr<CrossA> a;
};

TEST(ContainerConcurrencyTest, CycleAcrossTwoThreadsIsAnErrorNotAHang) {
    Container container;
    Rendezvous bothMaking;
    container.registerClass<CrossA>(Scope::Shared, [&](Container& c) {
        // Must come before the nested lookup: both objects are then in the making when each thread
        // asks for the other's.
        bothMaking.arriveAndWait();
        auto a = std::make_shared<CrossA>();
        a->b = c.object<CrossB>();
        return a;
    });
    container.registerClass<CrossB>(Scope::Shared, [&](Container& c) {
        bothMaking.arriveAndWait();
        auto b = std::make_shared<CrossB>();
        b->a = c.object<CrossA>();
        return b;
    });
    std::atomic<int> cycles{0};
    // Counts a lookup that ends in CycleError; an exception of another type would leave the thread
    // and end the process.
    auto make = [&](auto lookup) {
        try {
            lookup();
        } catch (const CycleError&) {
            ++cycles;
        }
    };
    std::thread first([&] { make([&] { container.object<CrossA>(); }); });
    std::thread second([&] { make([&] { container.object<CrossB>(); }); });
    first.join();
    second.join();
    EXPECT_EQ(cycles.load(), 2);
}

}  // namespace
