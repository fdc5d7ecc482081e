// The main, anonymous, background and conference sessions against scripted
// loopback servers: where each connects, what it publishes, when it closes.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/ConnectionRegistration.h"
#include "core/connection/client/MessageExtensions.h"
#include "core/connection/events/AuthenticatedMonitorEvent.h"
#include "core/connection/events/ConnectedMonitorEvent.h"
#include "core/connection/events/ConnectingMonitorEvent.h"
#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/connection/events/ConnectionClosingMonitorEvent.h"
#include "core/connection/events/MediaConnectionClosedMonitorEvent.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/sessions/ConnectionRoleRegistry.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "pushes/PushUp.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/connection/support/Hex.h"
#include "tests/core/connection/support/RecordingBusListener.h"
#include "tests/core/connection/support/RecordingListener.h"
#include "tests/core/connection/support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testpeer::hex;

// The interval is short so that waiting for a frame costs tens of milliseconds, and the silence
// check of four intervals takes only 160 ms.
constexpr auto kKeepAlive = 40ms;

// Waits, with a generous bound, for what another thread finishes just after it
// published.
bool eventually(const std::function<bool()>& condition) {
    // The deadline is looked at only after the condition has failed, so the condition runs at
    // least once. It runs on the calling thread, so it must do its own locking for state that
    // another thread writes.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The session server: answers every request with an acknowledgement.
testpeer::Responder acknowledgingEverything() {
    // The lambda captures nothing, so both servers of the fixture can run it at once without
    // sharing state. A message without a request gets no answer, and an acknowledgement carries
    // the messageId of its request so that the client can match the two.
    return [](testpeer::PeerConnection& connection,
              const std::shared_ptr<const OMClientMessageDown>& message) {
        if (message->hasRequest()) {
            connection.send(*testpeer::acknowledgement(message->request().messageId()));
        }
    };
}

// Tests use this where the content of the request does not matter, only that it goes through the
// session without an error.
std::shared_ptr<const OMRequest> oneWayRequest() {
    return MessageExtensions::toRequest(OMCheckVersionRequest::defaultInstance(),
                                        OMRequestRoot::checkVersionRequest());
}

// The order of the members matters: namedServer takes its port from defaultServer, events follows
// the bus, and store reads settings(), which asks defaultServer for its port. Destruction runs in
// reverse, so the store goes first, while the bus, the holder and both servers still exist.
class SessionStoreTest : public testing::Test {
  protected:
    SessionSettings settings() const {
        SessionSettings made;
        made.defaultHostAddress = "127.0.0.1";
        made.defaultHostPort = defaultServer.port();
        made.connectTimeout = 5s;
        made.keepAliveInterval = kKeepAlive;
        made.responseTimeout = 5s;
        return made;
    }

    // Every frame is a keep-alive for `window`.
    static void expectOnlyKeepAlives(testpeer::PeerConnection& server, int atLeast) {
        for (int tick = 0; tick < atLeast; ++tick) {
            auto frame = server.nextFrame();
            // A fatal assertion returns from this helper only, so the calling test goes on after a
            // missing frame, though it is marked as failed.
            ASSERT_TRUE(frame);
            // The whole frame is compared byte for byte, so a different message, or a keep-alive
            // with extra fields, fails here.
            EXPECT_EQ(hex(frame->frame), "06 12 04 A2 D4 0E 00");
        }
    }

    testpeer::ScriptedPeer defaultServer{acknowledgingEverything()};
    // The server that the version check names: another loopback address, same port.
    testpeer::ScriptedPeer namedServer{acknowledgingEverything(), "127.0.0.2",
                                       defaultServer.port()};
    std::shared_ptr<KTEventBus> bus = std::make_shared<KTEventBus>();
    std::shared_ptr<UserSessionHolder> holder = UserSessionHolder::create(bus);
    // The listener is attached before the store exists, so it sees the store's events from the
    // first one on. AuthenticatedMonitorEvent is left out of the list, so tests that publish it
    // themselves need not count it.
    std::shared_ptr<testpeer::RecordingBusListener> events =
        testpeer::RecordingBusListener::following(
            *bus,
            {ConnectingMonitorEvent::classEventType(), ConnectedMonitorEvent::classEventType(),
             ConnectionClosingMonitorEvent::classEventType(),
             ConnectionClosedMonitorEvent::classEventType(),
             MediaConnectionClosedMonitorEvent::classEventType()});
    // The store publishes on the same bus that the holder and the listener use, which is how a
    // closed connection reaches both of them.
    SessionStore store{settings(), bus, holder};
};

TEST_F(SessionStoreTest, MainSessionConnectsToTheNamedServerOnceAndPublishesItsLifecycle) {
    store.setServerHost("127.0.0.2");
    platform::Error error;
    auto session = store.openSession(&error);
    ASSERT_TRUE(session) << error.domain << " " << error.code << " " << error.description;
    auto server = namedServer.nextConnection();
    ASSERT_TRUE(server);
    auto connecting =
        std::dynamic_pointer_cast<const ConnectingMonitorEvent>(events->waitFor(2)[0]);
    ASSERT_TRUE(connecting);
    EXPECT_EQ(connecting->serverHost, "127.0.0.2");
    // Only the host was given to the store. The port comes from the settings, which hold the one
    // both servers share.
    EXPECT_EQ(connecting->serverPort, defaultServer.port());
    EXPECT_EQ(events->types(),
              (std::vector<std::string>{"ConnectingMonitorEvent", "ConnectedMonitorEvent"}));
    expectOnlyKeepAlives(*server, 2);

    // The next session reuses the connection and publishes nothing.
    auto again = store.openSession(&error);
    ASSERT_TRUE(again);
    // Still the two events of the first binding: a reused connection is not announced again.
    EXPECT_EQ(events->types().size(), 2u);
    again->request(*oneWayRequest(), &error);
    EXPECT_TRUE(error.domain.empty());
    // Two sessions and one request went over a single connection, and the default server was not
    // touched although the settings name it.
    EXPECT_EQ(namedServer.acceptedCount(), 1u);
    EXPECT_EQ(defaultServer.acceptedCount(), 0u);

    store.endSession();
    EXPECT_TRUE(server->waitUntilClosedByClient());
    auto all = events->waitFor(4);
    // The four are connecting, connected, closing and closed, so the indexes 2 and 3 below belong
    // to the end of the session.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2]->eventType(), "ConnectionClosingMonitorEvent");
    auto closed = std::dynamic_pointer_cast<const ConnectionClosedMonitorEvent>(all[3]);
    ASSERT_TRUE(closed);
    // A close that the client asked for carries no error, unlike the one in
    // BrokenMainConnectionPublishesItsErrorAndForgetsTheUser.
    EXPECT_FALSE(closed->error);
    EXPECT_FALSE(store.getCurrentSession());
}

TEST_F(SessionStoreTest, NewServerHostIsUsedFromTheNextBinding) {
    store.setServerHost("127.0.0.1");
    platform::Error error;
    ASSERT_TRUE(store.openSession(&error));
    // The host changes while a connection is up. The next openSession reuses that connection, so
    // the new host has no effect yet.
    store.setServerHost("127.0.0.2");
    ASSERT_TRUE(store.openSession(&error));
    EXPECT_TRUE(defaultServer.nextConnection());
    EXPECT_EQ(namedServer.acceptedCount(), 0u);

    // Ending the session drops the binding, and only then does openSession read the host again and
    // connect to 127.0.0.2.
    store.endSession();
    ASSERT_TRUE(store.openSession(&error));
    EXPECT_TRUE(namedServer.nextConnection());
}

TEST_F(SessionStoreTest, UnusableServerHostFailsWithoutConnecting) {
    platform::Error error;
    EXPECT_FALSE(store.openSession(&error));  // no server named yet
    EXPECT_TRUE(
        error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::InvalidEndPoint)));
    store.setServerHost("");
    // The error is cleared so that the second check cannot pass on what the first attempt left
    // behind.
    error = {};
    EXPECT_FALSE(store.openSession(&error));
    EXPECT_TRUE(
        error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::InvalidEndPoint)));
    // The end point is refused before a connection attempt is announced, so not even a connecting
    // event appears.
    EXPECT_TRUE(events->types().empty());
}

TEST_F(SessionStoreTest, BrokenMainConnectionPublishesItsErrorAndForgetsTheUser) {
    const KTGUID user = KTGUID::random();
    // The holder learns the user from this event on the shared bus. The assertion below reads the
    // id straight away, so it relies on the event having been handled when publishEvent returns.
    bus->publishEvent(std::make_shared<const AuthenticatedMonitorEvent>(user, KTGUID::random()));
    holder->setSessionToken(KTGUID::random());
    ASSERT_EQ(holder->userId(), user);

    store.setServerHost("127.0.0.2");
    platform::Error error;
    ASSERT_TRUE(store.openSession(&error));
    auto server = namedServer.nextConnection();
    ASSERT_TRUE(server);
    server->close();

    // Three events, not four: connecting, connected and closed. When the server ends the
    // connection there is no closing event, since the client did not begin the close.
    auto all = events->waitFor(3);
    ASSERT_EQ(all.size(), 3u);
    auto closed = std::dynamic_pointer_cast<const ConnectionClosedMonitorEvent>(all[2]);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->error);
    EXPECT_TRUE(closed->wasAuthenticated);
    EXPECT_FALSE(holder->userId());
    // The token is polled because it may be cleared on another thread shortly after the listener
    // has recorded the closed event.
    EXPECT_TRUE(eventually([&] { return !holder->sessionToken(); }));
    EXPECT_FALSE(store.getCurrentSession());

    // The next session binds anew.
    ASSERT_TRUE(store.openSession(&error));
    EXPECT_TRUE(namedServer.nextConnection());
}

TEST_F(SessionStoreTest, OneShotSessionsServeOneRequestWithoutKeepAlive) {
    store.setServerHost("127.0.0.2");
    // Each row pairs a way to open a session with the server it must reach, so one loop checks the
    // same behaviour for both kinds.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Session>(platform::Error*)> open;
        testpeer::ScriptedPeer* server;
    };
    // No host is passed in either case: the anonymous session goes to the default address of the
    // settings, the background session to the host set above.
    const Case cases[] = {
        {"anonymous", [&](platform::Error* e) { return store.openAnonymousSession(e); },
         &defaultServer},
        {"background", [&](platform::Error* e) { return store.openBackgroundSession(e); },
         &namedServer},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        platform::Error error;
        auto session = row.open(&error);
        ASSERT_TRUE(session) << error.description;
        auto server = row.server->nextConnection();
        ASSERT_TRUE(server);
        // Four intervals are 160 ms, time enough for a main connection to have sent several
        // keep-alives.
        EXPECT_FALSE(server->nextFrame(4 * kKeepAlive)) << "no keep-alive";
        session->request(*oneWayRequest(), &error);
        EXPECT_TRUE(error.domain.empty());
        // The one request used the session up: it closes itself without a call to end it, and the
        // server then sees the connection go.
        EXPECT_TRUE(session->isClosed());
        EXPECT_TRUE(server->waitUntilClosedByClient());
    }
    EXPECT_TRUE(events->types().empty()) << "one-shot sessions publish nothing";
}

TEST_F(SessionStoreTest, OneShotSessionToNoServerFails) {
    SessionSettings unreachable = settings();
    // Nothing listens on this port. The end point is well formed, so the failure is NotConnected
    // and not the InvalidEndPoint of an unusable host.
    unreachable.defaultHostPort = testpeer::ScriptedPeer::closedPort();
    SessionStore other(unreachable, bus, holder);
    platform::Error error;
    EXPECT_FALSE(other.openAnonymousSession(&error));
    EXPECT_TRUE(error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::NotConnected)));
}

TEST_F(SessionStoreTest, BindingWithoutALifecycleDelegateIsAProgrammingError) {
    platform::Error error;
    // The provider is used directly here. A missing delegate throws, whereas failures that can
    // happen at run time, such as an unreachable server, are reported through the error argument.
    EXPECT_THROW(
        SessionProvider::create(settings())->setEndPoint(defaultServer.endPoint(), nullptr, &error),
        std::invalid_argument);
}

TEST_F(SessionStoreTest, DemoUserIsTheLoggedInUserOrOneRandomIdPerRun) {
    const KTGUID random = holder->demoUserId();
    EXPECT_FALSE(random.isZero());
    EXPECT_EQ(holder->demoUserId(), random);
    const KTGUID user = KTGUID::random();
    bus->publishEvent(std::make_shared<const AuthenticatedMonitorEvent>(user, KTGUID::random()));
    EXPECT_TRUE(holder->isConnected());
    EXPECT_EQ(holder->demoUserId(), user);
    // A close without an error that ends an authenticated connection. It is enough to make the
    // holder drop the user.
    bus->publishEvent(std::make_shared<const ConnectionClosedMonitorEvent>(std::nullopt, true));
    EXPECT_FALSE(holder->isConnected());
    // The same random id as at the start: it was kept while a user was logged in, and not drawn
    // again.
    EXPECT_EQ(holder->demoUserId(), random);
}

// Records the payloads the aggregator hands it, on the delivery thread.
class RecordingManager : public PushHandling {
  public:
    bool canHandleType(std::string_view className) const override {
        return className == "OMOwnPresenceUpdatedPushUp";
    }
    void handle(const std::shared_ptr<const google::protobuf::Message>& payload) override {
        // Pushes arrive on the delivery thread while the test thread reads in waitFor, so both
        // take the mutex before they touch the list.
        std::lock_guard lock(mutex_);
        classes_.push_back(payload->GetDescriptor()->name());
        changed_.notify_all();
    }
    std::vector<std::string> waitFor(std::size_t count, std::chrono::milliseconds timeout = 5s) {
        std::unique_lock lock(mutex_);
        // The result of the wait is ignored and whatever has arrived is returned, so callers must
        // check the size. With a timeout of 0ms this is a plain look at the current list.
        changed_.wait_for(lock, timeout, [&] { return classes_.size() >= count; });
        return classes_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> classes_;
};

// Only the class name of the payload is recorded by RecordingManager, so the timestamp is not
// checked.
std::shared_ptr<const OMClientMessageUp> ownPresencePush() {
    return testpeer::push(OMPushUpRoot::ownPresenceUpdatedPushUp(),
                          *OMOwnPresenceUpdatedPushUp::builder().setTimestamp(5).build());
}

TEST_F(SessionStoreTest, ContainerMakesSharedStoresWhoseMainConnectionPassesPushesToTheAggregator) {
    platform::di::Container container;
    // The container gets the fixture's own settings and bus, so the stores it makes connect to the
    // scripted servers of this test.
    container.registerInstance(std::make_shared<SessionSettings>(settings()));
    container.registerInstance(bus);
    registerConnectionClasses(container);
    auto manager = std::make_shared<RecordingManager>();
    // The manager subscribes before a connection exists, so the first push cannot arrive ahead of
    // it.
    container.object<PushAggregator>()->subscribe(manager);

    auto shared = container.object<SessionStore>();
    ASSERT_EQ(container.object<SessionStore>(), shared);
    EXPECT_EQ(container.object<UserSessionHolder>(), container.object<UserSessionHolder>());
    shared->setServerHost("127.0.0.2");
    platform::Error error;
    ASSERT_TRUE(shared->openSession(&error)) << error.description;
    auto server = namedServer.nextConnection();
    ASSERT_TRUE(server);
    // No role recorded by the test: the store recorded its main connection.
    server->send(*ownPresencePush());
    EXPECT_EQ(manager->waitFor(1), std::vector<std::string>{"OMOwnPresenceUpdatedPushUp"});

    // The one-shot connection's push is dropped; the main one's after it arrives.
    auto oneShot = shared->openAnonymousSession(&error);
    ASSERT_TRUE(oneShot) << error.description;
    auto oneShotServer = defaultServer.nextConnection();
    ASSERT_TRUE(oneShotServer);
    // The one-shot push is sent first. If it were passed on, the list would end with three
    // entries: the earlier one, this one and the main connection's second.
    oneShotServer->send(*ownPresencePush());
    server->send(*ownPresencePush());
    EXPECT_EQ(manager->waitFor(2).size(), 2u);
    // Reaching two entries does not prove the drop, because a wrongly delivered push would count
    // as one of them. The pause gives a third entry time to show up before the list is read again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(manager->waitFor(3, 0ms).size(), 2u) << "the one-shot push reached a manager";
    shared->endSession();
}

TEST_F(SessionStoreTest, MainConnectionIsRecordedWhileItIsUp) {
    auto roles = std::make_shared<ConnectionRoleRegistry>();
    // A shared cell that holds the client made last. The factory below overwrites it, which lets
    // the test read the connection id of whichever session was opened most recently.
    auto client = std::make_shared<std::shared_ptr<ProtobufClient>>();
    SessionStore recorded(
        settings(), bus, holder,
        [this, client] {
            return SessionProvider::create(settings(), [client] {
                *client = ProtobufClient::create();
                return *client;
            });
        },
        roles);
    recorded.setServerHost("127.0.0.2");
    platform::Error error;
    ASSERT_TRUE(recorded.openSession(&error)) << error.description;
    const std::uint64_t main = (*client)->connectionId();
    ASSERT_NE(main, 0u);
    auto role = roles->roleOfConnection(main);
    ASSERT_TRUE(role);
    EXPECT_EQ(role->role, ConnectionRoleRegistry::Role::Main);

    // A one-shot connection is nobody's.
    auto oneShot = recorded.openAnonymousSession(&error);
    ASSERT_TRUE(oneShot) << error.description;
    // Opening the one-shot session put its own client into the cell, so the id read now must
    // differ from the main one.
    ASSERT_NE((*client)->connectionId(), main);
    EXPECT_FALSE(roles->roleOfConnection((*client)->connectionId()));

    recorded.endSession();
    EXPECT_FALSE(roles->roleOfConnection(main)) << "forgotten at the end";

    // Closed by the server: forgotten too.
    ASSERT_TRUE(recorded.openSession(&error)) << error.description;
    // The new binding has replaced the one-shot client in the cell, so this is the id of the
    // second main connection.
    const std::uint64_t second = (*client)->connectionId();
    EXPECT_TRUE(roles->roleOfConnection(second));
    // Takes the first main connection, already ended, out of the queue so that the next call
    // returns the second. The one-shot connection is not in this queue, as it went to
    // defaultServer.
    namedServer.nextConnection();
    auto server = namedServer.nextConnection();
    ASSERT_TRUE(server);
    server->close();
    EXPECT_TRUE(eventually([&] { return !roles->roleOfConnection(second); }));
}

class MediaSessionStoreTest : public SessionStoreTest {
  protected:
    // A store of its own on the shared bus, so its events reach the same listener and holder as
    // those of the main store.
    MediaSessionStore media{settings(), bus};
    const KTGUID conference = KTGUID::random();
};

TEST_F(MediaSessionStoreTest, ConferenceConnectionOpensOnceAndClosesAtTheLeave) {
    // Two joins of one conference at once connect once.
    std::vector<std::future<platform::Error>> joins;
    // Each join runs on its own thread with its own error, so the two can overlap inside
    // registerMediaSession for the same conference.
    for (int index = 0; index < 2; ++index) {
        joins.push_back(std::async(std::launch::async, [&] {
            platform::Error error;
            media.registerMediaSession("127.0.0.2", defaultServer.port(), conference.string(),
                                       &error);
            return error;
        }));
    }
    // get() waits for the join to finish, so both calls have returned before the accepted
    // connections are counted.
    for (auto& join : joins) {
        EXPECT_TRUE(join.get().domain.empty());
    }
    auto server = namedServer.nextConnection();
    ASSERT_TRUE(server);
    EXPECT_EQ(namedServer.acceptedCount(), 1u);
    expectOnlyKeepAlives(*server, 1);

    auto session = media.openMediaSession(conference);
    ASSERT_TRUE(session);
    platform::Error error;
    session->request(*oneWayRequest(), &error);
    EXPECT_TRUE(error.domain.empty());

    media.endMediaSession(conference);
    EXPECT_TRUE(server->waitUntilClosedByClient());
    // The listener also follows the connecting and connected events, yet the first event it has is
    // this one: opening a conference connection publishes neither.
    auto closed =
        std::dynamic_pointer_cast<const MediaConnectionClosedMonitorEvent>(events->waitFor(1)[0]);
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->conferenceId, conference.string());
    EXPECT_FALSE(closed->error);
    EXPECT_FALSE(media.isMediaSessionRegistered(conference));
    // A conference that is not registered throws, while one that is registered but has no
    // connection gives an empty session, as BrokenConferenceConnectionKeepsTheUsersSessionToken
    // shows.
    EXPECT_THROW(media.openMediaSession(conference), NoMediaSessionError);
}

TEST_F(MediaSessionStoreTest, BrokenConferenceConnectionKeepsTheUsersSessionToken) {
    const KTGUID token = KTGUID::random();
    holder->setSessionToken(token);
    platform::Error error;
    media.registerMediaSession("127.0.0.2", defaultServer.port(), conference.string(), &error);
    ASSERT_TRUE(error.domain.empty());
    auto server = namedServer.nextConnection();
    ASSERT_TRUE(server);
    server->close();

    auto all = events->waitFor(1);
    ASSERT_EQ(all.size(), 1u);
    auto closed = std::dynamic_pointer_cast<const MediaConnectionClosedMonitorEvent>(all[0]);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->error);
    // The holder follows the same bus, but the loss of a conference connection must not log the
    // user out. Only the close of the main connection clears the token.
    EXPECT_EQ(holder->sessionToken(), token);
    // Still registered, but no longer up.
    EXPECT_TRUE(media.isMediaSessionRegistered(conference));
    EXPECT_FALSE(media.openMediaSession(conference));
}

TEST_F(MediaSessionStoreTest, FailedRegistrationStaysUntilTheLeave) {
    platform::Error error;
    EXPECT_FALSE(media.isMediaSessionRegistered(conference));
    const auto closedPort = testpeer::ScriptedPeer::closedPort();
    media.registerMediaSession("127.0.0.1", closedPort, conference.string(), &error);
    EXPECT_TRUE(error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::NotConnected)));
    // The registration is kept although the connection failed, so openMediaSession gives an empty
    // session here instead of throwing.
    EXPECT_TRUE(media.isMediaSessionRegistered(conference));
    EXPECT_FALSE(media.openMediaSession(conference));

    error = {};
    // This end point would work, but the conference is already registered, so the call returns
    // without an error and without connecting.
    media.registerMediaSession("127.0.0.2", defaultServer.port(), conference.string(), &error);
    EXPECT_TRUE(error.domain.empty());
    EXPECT_FALSE(media.openMediaSession(conference)) << "a second registration does nothing";

    // The leave removes the failed registration, and only after that can the same conference be
    // registered with a working server.
    media.endMediaSession(conference);
    media.registerMediaSession("127.0.0.2", defaultServer.port(), conference.string(), &error);
    EXPECT_TRUE(media.openMediaSession(conference));
}

TEST_F(MediaSessionStoreTest, EachConferenceConnectionIsRecordedUnderItsConference) {
    auto roles = std::make_shared<ConnectionRoleRegistry>();
    std::vector<std::shared_ptr<ProtobufClient>> clients;
    std::mutex clientsMutex;
    MediaSessionStore recorded(
        settings(), bus,
        [this, &clients, &clientsMutex] {
            return SessionProvider::create(settings(), [&clients, &clientsMutex] {
                std::lock_guard lock(clientsMutex);
                // emplace_back returns a reference to the new element, so the provider gets a copy
                // of the pointer and the test keeps the client reachable through the vector.
                return clients.emplace_back(ProtobufClient::create());
            });
        },
        roles);
    const KTGUID other = KTGUID::random();
    platform::Error error;
    recorded.registerMediaSession("127.0.0.2", defaultServer.port(), conference.string(), &error);
    recorded.registerMediaSession("127.0.0.2", defaultServer.port(), other.string(), &error);
    ASSERT_TRUE(error.domain.empty()) << error.description;
    // The registrations ran one after the other, so index 0 is the client of conference and index
    // 1 that of other.
    ASSERT_EQ(clients.size(), 2u);
    const std::uint64_t first = clients[0]->connectionId();
    const std::uint64_t second = clients[1]->connectionId();
    for (auto [connection, expected] : {std::pair{first, conference}, std::pair{second, other}}) {
        auto role = roles->roleOfConnection(connection);
        ASSERT_TRUE(role);
        EXPECT_EQ(role->role, ConnectionRoleRegistry::Role::Conference);
        EXPECT_EQ(role->conferenceId, expected);
    }
    auto oneShot = recorded.openAnonymousMediaSession("127.0.0.2", defaultServer.port(), &error);
    ASSERT_TRUE(oneShot);
    EXPECT_FALSE(roles->roleOfConnection(clients.back()->connectionId()));

    recorded.endMediaSession(conference);
    EXPECT_FALSE(roles->roleOfConnection(first)) << "forgotten at the leave";
    EXPECT_TRUE(roles->roleOfConnection(second));
    // Connections are taken in the order they were accepted: conference, other, then the one-shot
    // session. The second one is therefore the connection of other, which is still up and can be
    // closed from the server's side.
    auto firstServer = namedServer.nextConnection();
    auto secondServer = namedServer.nextConnection();
    ASSERT_TRUE(secondServer);
    secondServer->close();
    EXPECT_TRUE(eventually([&] { return !roles->roleOfConnection(second); }))
        << "forgotten when the server closes it";
}

TEST_F(MediaSessionStoreTest, ServerNamedEndPointsAreCheckedBeforeConnecting) {
    struct Case {
        const char* host;
        // Wider than a port needs, so that values out of range reach the store unchanged.
        std::int64_t port;
    };
    // The last two rows catch a check made after narrowing: cut to 16 bits, 65536 becomes 0, and
    // 2^32 plus the port becomes the real port again. With port 10001 that value is 4294977297,
    // which would wrongly connect to namedServer.
    const Case cases[] = {
        {"", 10001},
        {"127.0.0.2", 0},
        {"127.0.0.2", -1},
        {"127.0.0.2", 65536},
        {"127.0.0.2", (std::int64_t{1} << 32) + defaultServer.port()},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.host) + ":" + std::to_string(row.port));
        platform::Error error;
        media.registerMediaSession(row.host, row.port, conference.string(), &error);
        EXPECT_TRUE(
            error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::InvalidEndPoint)));
        // A refused end point leaves no registration behind, unlike a connection attempt that
        // fails, so the same conference can be used for each row.
        EXPECT_THROW(media.openMediaSession(conference), NoMediaSessionError);
        error = {};
        EXPECT_FALSE(media.openAnonymousMediaSession(row.host, row.port, &error));
        EXPECT_TRUE(
            error.is(ConnectionErrorDomain, static_cast<int>(ConnectionError::InvalidEndPoint)));
    }
    EXPECT_EQ(namedServer.acceptedCount(), 0u);
}

TEST_F(MediaSessionStoreTest, AnonymousConferenceSessionIsOneShot) {
    platform::Error error;
    auto session = media.openAnonymousMediaSession("127.0.0.2", defaultServer.port(), &error);
    ASSERT_TRUE(session);
    auto server = namedServer.nextConnection();
    ASSERT_TRUE(server);
    session->request(*oneWayRequest(), &error);
    EXPECT_TRUE(error.domain.empty());
    EXPECT_TRUE(server->waitUntilClosedByClient());
    // The anonymous session is not tied to a conference, so nothing was registered that
    // openMediaSession could find.
    EXPECT_THROW(media.openMediaSession(conference), NoMediaSessionError);
}

}  // namespace
