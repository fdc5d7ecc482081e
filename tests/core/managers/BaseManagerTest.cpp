// The managers' base in a private core: set-up, push routing by class name to the
// main thread, observers held weakly, bus events handed to the main thread.
#include "core/connection/events/ConnectedMonitorEvent.h"
#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/startup/CoreRegistration.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "tests/core/managers/ProbeManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ombrel::testing::OtherProbeManager;
using ombrel::testing::ProbeManager;
using ombrel::testing::ProbeManagerDelegate;

class RecordingProbeObserver : public ProbeManagerDelegate {
  public:
    void probeManagerHeard(const std::string& what) override { heard.push_back(what); }
    std::vector<std::string> heard;
};

std::shared_ptr<const OMPresenceUpdatedPushUp> presence(std::int64_t timestamp) {
    return OMPresenceUpdatedPushUp::builder().setTimestamp(timestamp).build();
}

class BaseManagerTest : public ::testing::Test {
  protected:
    BaseManagerTest() { registerCore(container); }

    // Publishes on a thread of its own, as a client's delivery queue does.
    void publishElsewhere(const std::shared_ptr<const google::protobuf::Message>& payload) {
        std::thread delivery([&] { container.object<PushAggregator>()->publish(payload); });
        delivery.join();
    }
    void publishEventElsewhere(const std::shared_ptr<const KTEvent>& event) {
        std::thread publisher([&] { container.object<KTEventBus>()->publishEvent(event); });
        publisher.join();
    }

    platform::log::ScopedCapture logs;
    platform::ScopedMainQueue mainQueue;
    platform::di::Container container;
};

TEST_F(BaseManagerTest, SetUpSubscribesAndPushesRunOnTheMainThreadInPublicationOrder) {
    auto manager = container.object<ProbeManager>();
    ASSERT_EQ(container.object<ProbeManager>(), manager) << "one shared instance";
    EXPECT_EQ(manager->aggregator, container.object<PushAggregator>());
    EXPECT_EQ(manager->bus, container.object<KTEventBus>());

    publishElsewhere(presence(1));
    publishElsewhere(presence(2));
    EXPECT_EQ(manager->journal->size(), 0u) << "nothing runs on the delivery thread";
    mainQueue.queue().drain();
    const auto calls = manager->journal->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "probe:presence 1");
    EXPECT_EQ(calls[1].what, "probe:presence 2");
    EXPECT_TRUE(calls[0].onMainThread && calls[1].onMainThread);
}

TEST_F(BaseManagerTest, AcceptsExactlyTheClassNamesOfItsHandlers) {
    auto manager = container.object<ProbeManager>();
    const struct {
        const char* className;
        bool accepted;
    } cases[] = {
        {"OMPresenceUpdatedPushUp", true},     {"OMUserStatusUpdatedPushUp", true},
        {"OMPresenceupdatedPushUp", false},    {"omPresenceUpdatedPushUp", false},
        {"OMPresenceUpdatedPushUp ", false},   {"OMPresenceUpdated", false},
        {"OMOwnPresenceUpdatedPushUp", false}, {"", false},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(manager->canHandleType(row.className), row.accepted) << row.className;
    }
    // A payload no manager takes is dropped without a call.
    publishElsewhere(OMOwnPresenceUpdatedPushUp::builder().build());
    mainQueue.queue().drain();
    EXPECT_EQ(manager->journal->size(), 0u);
}

TEST_F(BaseManagerTest, TwoManagersThatAcceptAPayloadGetItInSubscriptionOrder) {
    auto journal = std::make_shared<ombrel::testing::ProbeJournal>();
    auto second = container.object<OtherProbeManager>();
    auto first = container.object<ProbeManager>();
    second->name = "other";
    second->journal = journal;
    first->journal = journal;

    publishElsewhere(presence(7));
    mainQueue.queue().drain();
    EXPECT_EQ(journal->names(), (std::vector<std::string>{"other:presence 7", "probe:presence 7"}));
}

TEST_F(BaseManagerTest, ObserversAreKeptOnceInOrderAndSkippedWhenGone) {
    auto manager = container.object<ProbeManager>();
    auto first = std::make_shared<RecordingProbeObserver>();
    auto second = std::make_shared<RecordingProbeObserver>();
    manager->addDelegate(first);
    manager->addDelegate(second);
    manager->addDelegate(first);
    ASSERT_EQ(manager->delegates().size(), 2u);
    EXPECT_EQ(manager->delegates()[0], first);

    publishElsewhere(presence(1));
    mainQueue.queue().drain();
    EXPECT_EQ(first->heard, std::vector<std::string>{"probe:presence 1"}) << "told once";
    EXPECT_EQ(second->heard.size(), 1u);

    manager->removeDelegate(first.get());
    std::weak_ptr<RecordingProbeObserver> gone = second;
    second.reset();  // went away without removing itself
    EXPECT_TRUE(manager->delegates().empty());
    publishElsewhere(presence(2));
    mainQueue.queue().drain();
    EXPECT_EQ(first->heard.size(), 1u);
    EXPECT_TRUE(gone.expired());
}

TEST_F(BaseManagerTest, FollowedEventsRunOnTheMainThreadInPublicationOrder) {
    auto manager = container.object<ProbeManager>();
    publishEventElsewhere(std::make_shared<const ConnectedMonitorEvent>());
    publishEventElsewhere(std::make_shared<const ConnectionClosedMonitorEvent>(std::nullopt, true));
    EXPECT_EQ(manager->journal->size(), 0u) << "nothing runs on the publisher's thread";
    mainQueue.queue().drain();
    const auto calls = manager->journal->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "probe:ConnectedMonitorEvent");
    EXPECT_EQ(calls[1].what, "probe:ConnectionClosedMonitorEvent");
    EXPECT_TRUE(calls[0].onMainThread && calls[1].onMainThread);

    manager->unregisterFromEventBus();
    publishEventElsewhere(std::make_shared<const ConnectedMonitorEvent>());
    mainQueue.queue().drain();
    EXPECT_EQ(manager->journal->size(), 2u) << "no longer followed";
    manager->registerAtEventBus();
    publishEventElsewhere(std::make_shared<const ConnectedMonitorEvent>());
    mainQueue.queue().drain();
    EXPECT_EQ(manager->journal->size(), 3u);
}

TEST_F(BaseManagerTest, ManagerGoneBeforeItsQueuedWorkRunsIsNotCalled) {
    auto journal = std::make_shared<ombrel::testing::ProbeJournal>();
    {
        auto manager = std::make_shared<ProbeManager>();
        container.injectProperties(*manager);
        manager->awakeFromContainer();
        manager->journal = journal;
        publishElsewhere(presence(1));
        publishEventElsewhere(std::make_shared<const ConnectedMonitorEvent>());
    }
    mainQueue.queue().drain();
    EXPECT_EQ(journal->size(), 0u);
    // The aggregator and the bus pass over it.
    publishElsewhere(presence(2));
    publishEventElsewhere(std::make_shared<const ConnectedMonitorEvent>());
    mainQueue.queue().drain();
    EXPECT_EQ(journal->size(), 0u);
}

}  // namespace
