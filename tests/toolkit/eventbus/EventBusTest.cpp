/*
 * Checks the event bus: listeners register for a type name, and publishing calls the live ones of
 * exactly that type, in order of registration, on the publishing thread. Each Listener writes its
 * calls to a journal shared through the fixture, so one comparison covers who was called, how
 * often and in which order. A hook on the listener lets a test use the bus in the middle of a
 * delivery. The last tests cover the bus held by a container and publishing from several threads.
 */
#include "platform/log/Log.h"
#include "toolkit/KTEventBus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class ConnectedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ConnectedMonitorEvent)
};

class ConnectionClosedMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ConnectionClosedMonitorEvent)
};

// A subclass of an event class is an event type of its own.
class MediaConnectedMonitorEvent : public ConnectedMonitorEvent {
  public:
    // Without this line the class would inherit its parent's type name, and its events would reach
    // the parent's listeners.
    KT_EVENT_TYPE(MediaConnectedMonitorEvent)
};

// What the listeners saw, in the order they saw it: "name:EventType".
using Journal = std::vector<std::string>;

// Test listener that notes each event and then runs the hook, if one is set.
class Listener : public KTEventBusDelegate {
  public:
    Listener(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) {}

    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override {
        // Written before the hook runs, so whatever the hook publishes shows up after this entry.
        journal_.push_back(name_ + ":" + std::string(event->eventType()));
        if (onEvent) {
            onEvent(bus, *event);
        }
    }

    // Empty by default. A test sets it to publish, register or remove from inside a delivery.
    std::function<void(KTEventBus&, const KTEvent&)> onEvent;

  private:
    std::string name_;
    // A reference to the fixture's journal, which must outlive the listener.
    Journal& journal_;
};

class EventBusTest : public ::testing::Test {
  protected:
    // Each publication writes a log line, so the default sinks are silenced here. The setting lies
    // outside the fixture, which is why TearDown() has to switch them on again.
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }

    // The caller must keep the returned pointer. The bus does not keep listeners alive, so one
    // passed on as a temporary would be gone before the first event.
    std::shared_ptr<Listener> listener(std::string name) {
        return std::make_shared<Listener>(std::move(name), journal);
    }

    template <typename Event>
    void publish() {
        bus.publishEvent(std::make_shared<Event>());
    }

    KTEventBus bus;
    Journal journal;
};

TEST_F(EventBusTest, EventTypeIsTheClassNameOnTheClassAndOnTheEvent) {
    EXPECT_EQ(KTEvent::classEventType(), "KTEvent");
    EXPECT_EQ(ConnectedMonitorEvent::classEventType(), "ConnectedMonitorEvent");
    // Asked through a base pointer, so the name has to come from the object's real class.
    const std::unique_ptr<KTEvent> event = std::make_unique<MediaConnectedMonitorEvent>();
    EXPECT_EQ(event->eventType(), "MediaConnectedMonitorEvent");
}

TEST_F(EventBusTest, ListenersGetExactlyTheTypesTheyRegisteredFor) {
    auto connected = listener("connected");
    auto both = listener("both");
    bus.addListener(connected, ConnectedMonitorEvent::classEventType());
    // A second registration that counted would show up as a doubled "connected" entry in the
    // journal.
    bus.addListener(connected, ConnectedMonitorEvent::classEventType());  // once only
    bus.addListener(both, ConnectedMonitorEvent::classEventType());
    bus.addListener(both, ConnectionClosedMonitorEvent::classEventType());

    publish<ConnectedMonitorEvent>();
    publish<ConnectionClosedMonitorEvent>();
    publish<MediaConnectedMonitorEvent>();  // reaches no listener of its base class

    EXPECT_EQ(journal, (Journal{"connected:ConnectedMonitorEvent", "both:ConnectedMonitorEvent",
                                "both:ConnectionClosedMonitorEvent"}));
}

TEST_F(EventBusTest, ListenersAreCalledInTheOrderTheyRegistered) {
    auto a = listener("a");
    auto b = listener("b");
    auto c = listener("c");
    for (const auto& l : {a, b, c}) {
        bus.addListener(l, ConnectedMonitorEvent::classEventType());
    }
    // Registering again after a removal puts the listener at the end: a, b, c becomes b, c, a.
    bus.removeListener(a.get(), ConnectedMonitorEvent::classEventType());
    bus.addListener(a, ConnectedMonitorEvent::classEventType());

    publish<ConnectedMonitorEvent>();

    EXPECT_EQ(journal, (Journal{"b:ConnectedMonitorEvent", "c:ConnectedMonitorEvent",
                                "a:ConnectedMonitorEvent"}));
}

TEST_F(EventBusTest, RemovingWhatWasNeverRegisteredChangesNothing) {
    auto registered = listener("registered");
    auto stranger = listener("stranger");
    bus.addListener(registered, ConnectedMonitorEvent::classEventType());

    bus.removeListener(stranger.get(), ConnectedMonitorEvent::classEventType());
    // Here the listener is known but the type is not; the call above has it the other way round.
    bus.removeListener(registered.get(), "NeverUsedMonitorEvent");
    bus.removeListener(nullptr, ConnectedMonitorEvent::classEventType());
    publish<ConnectedMonitorEvent>();

    EXPECT_EQ(journal, (Journal{"registered:ConnectedMonitorEvent"}));
}

TEST_F(EventBusTest, PublishingWithoutListenersOnlyWritesTheLogLine) {
    platform::log::ScopedCapture capture;
    publish<ConnectedMonitorEvent>();
    bus.publishEvent(nullptr);

    EXPECT_TRUE(journal.empty());
    // Two publications but one line: the null event is dropped before anything is logged.
    ASSERT_EQ(capture.sink().lines().size(), 1u);
    EXPECT_EQ(capture.sink().lines()[0].text, "Publishing event of type : ConnectedMonitorEvent");
}

TEST_F(EventBusTest, NestedPublicationEndsBeforeTheNextListenerIsCalled) {
    auto first = listener("first");
    auto second = listener("second");
    auto closed = listener("closed");
    bus.addListener(first, ConnectedMonitorEvent::classEventType());
    bus.addListener(second, ConnectedMonitorEvent::classEventType());
    bus.addListener(closed, ConnectionClosedMonitorEvent::classEventType());
    std::thread::id listenerThread;
    // Publishes again from inside a delivery on the same thread. Whatever the bus uses to keep
    // deliveries apart must let the same thread in again, or this would deadlock.
    first->onEvent = [&listenerThread](KTEventBus& b, const KTEvent&) {
        listenerThread = std::this_thread::get_id();
        b.publishEvent(std::make_shared<ConnectionClosedMonitorEvent>());
    };

    publish<ConnectedMonitorEvent>();

    // Delivery takes place on the thread that published, not on a worker.
    EXPECT_EQ(listenerThread, std::this_thread::get_id());

    // The inner event is finished before the outer one goes on, so "closed" stands between "first"
    // and "second".
    EXPECT_EQ(journal,
              (Journal{"first:ConnectedMonitorEvent", "closed:ConnectionClosedMonitorEvent",
                       "second:ConnectedMonitorEvent"}));
}

TEST_F(EventBusTest, ListenersThatAreGoneOrLeaveDuringDeliveryCauseNoHarm) {
    auto leaver = listener("leaver");
    auto victim = listener("victim");
    auto dropped = listener("dropped");
    auto late = listener("late");
    const auto type = ConnectedMonitorEvent::classEventType();
    for (const auto& l : {leaver, victim, dropped}) {
        bus.addListener(l, type);
    }
    // The first listener removes itself and the next one and registers a new
    // one; the third is destroyed without ever unregistering.
    leaver->onEvent = [&](KTEventBus& b, const KTEvent&) {
        b.removeListener(leaver.get(), type);
        b.removeListener(victim.get(), type);
        b.addListener(late, type);
    };
    dropped.reset();

    publish<ConnectedMonitorEvent>();
    publish<ConnectedMonitorEvent>();

    // In the first publication only the leaver is called: victim was removed before its turn,
    // dropped is gone, and late joined too late for the running delivery. In the second, late is
    // the one listener left.
    EXPECT_EQ(journal, (Journal{"leaver:ConnectedMonitorEvent", "late:ConnectedMonitorEvent"}));
}

TEST_F(EventBusTest, ListenerRemovingItselfInItsDestructorIsForgotten) {
    struct SelfRemoving : Listener {
        SelfRemoving(KTEventBus& bus, Journal& journal) : Listener("self", journal), bus_(bus) {}
        ~SelfRemoving() override {
            // When the destructor runs, weak references to this object have already expired. The
            // bus gets a bare pointer that it can compare but must not turn back into a shared
            // one.
            bus_.removeListener(this, ConnectedMonitorEvent::classEventType());
        }
        KTEventBus& bus_;
    };
    auto self = std::make_shared<SelfRemoving>(bus, journal);
    bus.addListener(self, ConnectedMonitorEvent::classEventType());
    self.reset();

    auto fresh = listener("fresh");  // may well reuse the address of the one gone
    // If the bus still matched the old entry by address, it could take this one for a duplicate,
    // and fresh would not be called.
    bus.addListener(fresh, ConnectedMonitorEvent::classEventType());
    publish<ConnectedMonitorEvent>();

    EXPECT_EQ(journal, (Journal{"fresh:ConnectedMonitorEvent"}));
}

// The container creates the bus on request and hands out the same one each time. The local bus
// hides the fixture's member of that name.
TEST_F(EventBusTest, SharedBusIsTheContainersOneInstance) {
    platform::di::Container container;
    const std::shared_ptr<KTEventBus> bus = container.object<KTEventBus>();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(container.object<KTEventBus>(), bus);
    // The first bus is still held by the local pointer, so the second cannot happen to get the
    // same address.
    EXPECT_NE(platform::di::Container().object<KTEventBus>(), bus)
        << "each client core's container has a bus of its own";
}

// Publishers and registrations on several threads at once: every delivery runs
// whole, one at a time, and listeners going away on other threads are skipped.
TEST_F(EventBusTest, ConcurrentPublishersAndRegistrationsStayConsistent) {
    struct Counting : KTEventBusDelegate {
        void eventBus(KTEventBus&, const std::shared_ptr<const KTEvent>&) override {
            // fetch_add() returns the value before the addition, so a call that runs alone sees 1,
            // and 2 or more means that deliveries overlap.
            const int inside = active.fetch_add(1) + 1;
            overlapSeen = overlapSeen || inside > 1;
            calls.fetch_add(1);
            active.fetch_sub(1);
        }
        std::atomic<int> active{0};
        std::atomic<int> calls{0};
        std::atomic<bool> overlapSeen{false};
    };
    auto steady = std::make_shared<Counting>();
    const auto type = ConnectedMonitorEvent::classEventType();
    // Registered before any thread starts, so it is due for every event: 4 publishers with 200
    // events each make 800 calls.
    bus.addListener(steady, type);

    constexpr int kPublishers = 4;
    constexpr int kEventsEach = 200;
    std::vector<std::thread> threads;
    for (int i = 0; i < kPublishers; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < kEventsEach; ++n) {
                bus.publishEvent(std::make_shared<ConnectedMonitorEvent>());
            }
        });
    }
    // Registers and drops listeners while the publishers run, so that deliveries meet entries that
    // are being added, removed or expiring.
    threads.emplace_back([&] {
        for (int n = 0; n < kEventsEach; ++n) {
            auto passing = std::make_shared<Counting>();
            bus.addListener(passing, type);
            if (n % 2 == 0) {
                bus.removeListener(passing.get(), type);
            }
        }  // the odd ones go away still registered
    });
    // The threads use the bus and the locals by reference, so they must end before the counts are
    // read and the locals go away.
    for (auto& t : threads) {
        t.join();
    }

    EXPECT_EQ(steady->calls.load(), kPublishers * kEventsEach);
    EXPECT_FALSE(steady->overlapSeen.load());
}

}  // namespace
