// Two threads that use the server-push root for the first time at once get the same
// descriptors and the same composed registry. Each test runs in a process of its own,
// so this one is the root's first use.
#include "protocol/runtime/OMExtensionRegistry.h"
#include "pushes/PushUp.pb.h"

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

namespace {

struct Seen {
    const OMExtensionDescriptor* descriptor = nullptr;
    const OMExtensionRegistry* registry = nullptr;
};

TEST(PushRootFirstUseTest, ConcurrentFirstUsesShareOneInitialisation) {
    std::latch start(2);
    std::array<Seen, 2> seen;
    std::array<std::thread, 2> threads;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        threads[i] = std::thread([&start, &seen, i] {
            start.arrive_and_wait();
            seen[i].descriptor = &OMPushUpRoot::userRegisteredPushUp();
            seen[i].registry = &OMPushUpRoot::extensionRegistry();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(seen[0].descriptor, seen[1].descriptor);
    EXPECT_EQ(seen[0].registry, seen[1].registry);
    EXPECT_EQ(seen[0].registry->extensionFor(OMPushUp::descriptor(), 40014), seen[0].descriptor);
}

}  // namespace
