/*
 * Checks the interface list, the host probe, the monitor built on them and the kernel's change
 * source. The interface rules run against a fixed list, while loopback stands in for a network
 * that is sure to be there. For the monitor, a hand-fired change source and a scripted probe
 * replace the system, so a change travels from fire() through the probe to a report on the main
 * queue.
 */
#include "platform/reachability/HostReachability.h"
#include "platform/reachability/NetlinkChangeSource.h"
#include "platform/reachability/NetworkInterfaces.h"
#include "platform/reachability/SystemReachabilityMonitor.h"
#include "platform/runloop/ScopedMainQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::reachability::InterfaceAddress;
using platform::reachability::NetworkChangeSource;
using platform::reachability::SystemReachabilityMonitor;
using ::testing::ElementsAre;

class ListedInterfaces final : public platform::reachability::NetworkInterfaces {
  public:
    // Null means the list could not be read, which is distinct from a list without entries.
    std::optional<std::vector<InterfaceAddress>> list;
    std::optional<std::vector<InterfaceAddress>> addresses() const override { return list; }
};

TEST(NetworkInterfacesTest, AnInterfaceIsThereOnlyWithAnIPv4AddressOfExactlyItsName) {
    ListedInterfaces interfaces;
    interfaces.list = std::vector<InterfaceAddress>{
        {"eth0", false, "fe80::1"}, {"wlan0", true, "192.168.1.20"}, {"tun", false, ""}};
    // Called without its namespace: argument-dependent lookup finds it through the base class of
    // the list.
    EXPECT_TRUE(hasIPv4Address(interfaces, "wlan0"));
    EXPECT_FALSE(hasIPv4Address(interfaces, "eth0")) << "an IPv6 address alone";
    EXPECT_FALSE(hasIPv4Address(interfaces, "wlan")) << "a prefix of the name";
    EXPECT_FALSE(hasIPv4Address(interfaces, "tun")) << "no address";
    interfaces.list.reset();
    EXPECT_FALSE(hasIPv4Address(interfaces, "wlan0")) << "an unreadable list";
}

TEST(NetworkInterfacesTest, TheSystemListHoldsTheLoopbackAddress) {
    const platform::reachability::SystemNetworkInterfaces interfaces;
    const auto list = interfaces.addresses();
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(std::any_of(list->begin(), list->end(), [](const InterfaceAddress& entry) {
        return entry.isIPv4 && entry.address == "127.0.0.1";
    }));
    EXPECT_FALSE(hasIPv4Address(interfaces, "no-such-interface0"));
}

TEST(HostReachabilityTest, LoopbackAlwaysAndNamesThatDoNotResolveNever) {
    for (const char* host : {"127.0.0.1", "127.0.0.2", "localhost", "LOCALHOST", "::1"}) {
        EXPECT_TRUE(platform::reachability::isHostReachable(host)) << host;
    }
    // ".invalid" never resolves (RFC 6761), with or without a network.
    for (const char* host : {"", "session.invalid", "bad name"}) {
        EXPECT_FALSE(platform::reachability::isHostReachable(host)) << host;
    }
}

// A change source the test triggers.
class ManualChanges final : public NetworkChangeSource {
  public:
    bool start(Changed changed) override {
        const std::lock_guard lock(mutex);
        this->changed = std::move(changed);
        return true;
    }
    void fire() {
        // The same mutex is held while the callback runs in fire(), so the callback must not call
        // start() or fire() on this object, or it would deadlock.
        const std::lock_guard lock(mutex);
        changed();
    }
    std::mutex mutex;
    Changed changed;
};

TEST(SystemReachabilityMonitorTest, ReportsAtOnceThenOnlyChangesOnTheMainQueue) {
    platform::ScopedMainQueue mainQueue;
    std::atomic<bool> answer{true};
    std::vector<std::string> probed;
    std::mutex probedMutex;
    auto changes = std::make_unique<ManualChanges>();
    // Taken before the move below gives the source to the monitor, which owns it from then on; the
    // pointer is good only while the monitor keeps it.
    auto* manual = changes.get();
    SystemReachabilityMonitor monitor(std::move(changes), [&](const std::string& host) {
        // The probe may run on another thread than the test, hence the lock here and the atomic
        // answer.
        const std::lock_guard lock(probedMutex);
        probed.push_back(host);
        return answer.load();
    });
    std::vector<bool> reports;
    monitor.start("session.example.org", [&](bool reachable) {
        EXPECT_TRUE(mainQueue.queue().isMainThread());
        // Needs no lock: the reports arrive on the main thread, which is also the one that reads
        // them.
        reports.push_back(reachable);
    });
    ASSERT_TRUE(mainQueue.queue().runUntil([&] { return reports.size() == 1; }, 5s));

    manual->fire();  // nothing changed
    answer = false;
    manual->fire();
    ASSERT_TRUE(mainQueue.queue().runUntil([&] { return reports.size() == 2; }, 5s));
    answer = true;
    manual->fire();
    ASSERT_TRUE(mainQueue.queue().runUntil([&] { return reports.size() == 3; }, 5s));
    // The predicate never holds, so this runs the queue for the full 50 ms and gives a surplus
    // report time to show up.
    mainQueue.queue().runUntil([] { return false; }, 50ms);

    EXPECT_THAT(reports, ElementsAre(true, false, true));
    const std::lock_guard lock(probedMutex);
    // One probe at the start and one for each of the three fires make 4, against 3 reports: the
    // first fire was probed, but its unchanged answer was not reported.
    EXPECT_EQ(probed.size(), 4u);
    EXPECT_EQ(probed.front(), "session.example.org");
}

TEST(SystemReachabilityMonitorTest, TheKernelSourceStartsAndStops) {
    platform::reachability::NetlinkChangeSource source;
    EXPECT_TRUE(source.start([] {}));
    EXPECT_FALSE(source.start([] {})) << "once only";
}

}  // namespace
