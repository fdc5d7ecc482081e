// Hostile clients on loopback: each case repeats one probe of the server's limits and
// prints its figure. Counts and waits are bounded; nothing leaves the machine.

#include "platform/log/Log.h"
#include "protocol/runtime/FramePrefix.h"
#include "server/media/EngineMediaMaker.h"
#include "tests/server/ConferenceFixture.h"
#include "tests/support/Sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::protocol::FramePrefix;
using ombrel::server::EngineMediaMaker;
using ombrel::server::ServerSettings;
using ombrel::testing::ConferenceFixture;
using ombrel::testing::errorKind;
using ombrel::testing::TestClient;
using Clock = std::chrono::steady_clock;

#if defined(OMBREL_ADDRESS_SANITIZER)
constexpr bool kUnderSanitizers = true;
#else
constexpr bool kUnderSanitizers = false;
#endif
// The address sanitizer keeps freed memory in quarantine, resident: there the growth
// of the process says nothing of what the server holds.
constexpr bool kKeepsFreedMemory = kUnderSanitizers;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Polls the condition on the calling thread until it holds or the limit passes. The condition may
// run many times, so it must be cheap and free of lasting effects.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    // One last look, for a condition that came true during the final 10 ms sleep.
    return condition();
}

// Counts the entries whose names do not start with a dot, which drops "." and "..". A directory
// that cannot be opened counts as 0. On /proc/self/fd the result includes the descriptor that
// opendir itself holds while reading.
std::size_t entriesOf(const char* directory) {
    std::size_t count = 0;
    if (DIR* dir = ::opendir(directory)) {
        while (const dirent* entry = ::readdir(dir)) {
            count += entry->d_name[0] != '.';
        }
        ::closedir(dir);
    }
    return count;
}

// Linux lists one directory per live thread of the process here, so the figure covers the test's
// own threads as well as the server's.
std::size_t threadCount() {
    return entriesOf("/proc/self/task");
}

// The second number in statm is the resident size in pages. It is scaled by the page size: 1000
// pages of 4096 bytes give 4000 KiB. A failed read gives 0.
long residentKiB() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Takes a copy, so the caller's samples keep their order. Fifteen samples give index 7, the true
// middle; an even count gives the upper of the two middle values. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The password travels as the digest TestClient::sha1 makes of it, so callers pass the plain text
// and must not hash it first.
void loginRequest(OMRequest& request, const std::string& login, const std::string& password) {
    auto* payload = request.MutableExtension(OMRequestRoot::login_request);
    payload->set_login(login);
    payload->set_password(TestClient::sha1(password));
}

// The request has no fields to fill: touching the extension marks it as present, and that alone
// tells the server what is asked.
void versionRequest(OMRequest& request) {
    request.MutableExtension(OMRequestRoot::check_version_request);
}

// A message padded with an unknown field, so that its frame is about `size` bytes.
void pad(google::protobuf::Message& message, std::size_t size) {
    // The field's tag and length add a few bytes to the padding: 2000 bytes of 'x' take 2005 on
    // the wire, three for the tag and two for the length. Tests near a cap must leave room for
    // that and for the rest of the message.
    message.GetReflection()->MutableUnknownFields(&message)->AddLengthDelimited(
        29999, std::string(size, 'x'));
}

class HostileClientTest : public ConferenceFixture {
  protected:
    void SetUp() override {
        // These cases provoke many warnings, so the default sinks stay quiet unless the
        // environment variable is set, to whatever value.
        platform::log::setDefaultSinksEnabled(std::getenv("OMBREL_TEST_LOG") != nullptr);
        ConferenceFixture::SetUp();
    }
    void TearDown() override {
        // The server goes first, so that what it logs while stopping still falls under the setting
        // made in SetUp. The sinks are then switched on again for the tests that follow in this
        // process.
        server.reset();
        platform::log::setDefaultSinksEnabled(true);
    }

    // A fresh server with the settings `change` makes and passwords hashed `iterations` times.
    void restartWith(const std::function<void(ServerSettings&)>& change, int iterations = 10) {
        // The old server is gone before the settings change, so clients connected earlier lose
        // their peer: call this before connecting. The change is applied to the fixture's current
        // settings, so whatever it does not touch keeps its value.
        server.reset();
        change(settings);
        hashIterations = iterations;
        startServer();
    }

    // A failed log-in is recorded as a test failure but does not stop the caller, who then gets an
    // empty string.
    std::string tokenOf(const std::optional<OMResponse>& login) {
        EXPECT_TRUE(login && login->HasExtension(OMResponseRoot::logged_in_response));
        return login ? login->GetExtension(OMResponseRoot::logged_in_response).session_id()
                     : std::string();
    }

    // Uses a connection of its own that is closed on return, so the answer depends on the token
    // and not on a session already open. Nothing is checked here; callers judge the answer.
    std::optional<OMResponse> logInWithToken(const std::string& token) {
        auto client = connect();
        return client->request([&](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::login_with_token_request)->set_token(token);
        });
    }

    // A missing answer is not a refusal: a dropped connection or a time-out gives false and fails
    // the test that expected one.
    static bool refusedToken(const std::optional<OMResponse>& response) {
        return response && errorKind(*response) == OMResponseRoot::kLoginFailedErrorFieldNumber;
    }

    // The presence `watcher`'s contact list shows for `userId`.
    static OMPresenceStatus presenceSeenBy(TestClient& watcher, const std::string& userId) {
        auto contacts = watcher.request(
            [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_contacts_request); });
        if (contacts) {
            for (const auto& contact :
                 contacts->GetExtension(OMResponseRoot::contacts_loaded_response).contacts()) {
                if (contact.user_id() == userId) {
                    return contact.presence_status();
                }
            }
        }
        // Reached when the request got no answer or the user is not in the list. The value equals
        // neither of the statuses the tests compare with, so a failed lookup cannot pass for a
        // presence.
        return static_cast<OMPresenceStatus>(-1);
    }

    // The order matters: the subscription must exist before the other side can accept it. A failed
    // ASSERT leaves only this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
    // as well.
    void makeContacts(TestClient& asker, TestClient& accepter, const std::string& askerId,
                      const std::string& accepterId) {
        ASSERT_TRUE(asker.request([&](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::contact_subscription_request)
                ->set_contact_id(accepterId);
        }));
        auto accepted = accepter.request([&](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::accept_contact_subscription_request)
                ->set_contact_id(askerId);
        });
        ASSERT_TRUE(accepted &&
                    accepted->HasExtension(OMResponseRoot::contact_subscription_accepted_response));
    }
};

// The server runs in the test's process, so both share one descriptor table and an accepted
// connection costs two entries, one at each end. Lowering the process limit therefore starves the
// server's accept too.
TEST_F(HostileClientTest, TheAcceptLoopOutlivesDescriptorExhaustion) {
    if (kUnderSanitizers) {
        // The sanitizers' runtime opens descriptors of its own to check memory (a pipe
        // per dynamic-type check); with none left it reports the server's sound calls
        // as faults. The plain build runs this case.
        GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
    }
    platform::log::ScopedCapture logged;
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    // With more than this open already, too little room would be left under the limit of 64 for
    // the test to mean anything.
    if (entriesOf("/proc/self/fd") > 48) {
        GTEST_SKIP() << "too many descriptors open already";
    }
    rlimit low = original;
    // Only the soft limit drops. The hard limit stays as it was, so the original value can be
    // restored without privileges.
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

    // 70 connections where at most 64 descriptors fit, then every descriptor left taken,
    // one let go and taken by a last connection that the server cannot accept.
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 70; ++i) {
        clients.push_back(connect());
    }
    std::vector<int> fillers;
    // Runs until open fails, which means that no descriptor is left.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) {
        fillers.push_back(fd);
    }
    if (!fillers.empty()) {
        ::close(fillers.back());
        // The freed slot is for the last client's socket. With that taken, the connection waits in
        // the kernel's queue and the server's accept has no descriptor to return.
        fillers.pop_back();
    }
    clients.push_back(connect());
    // The result is kept and checked after the limit is restored: an ASSERT here would leave the
    // function with the process still starved and disturb later tests.
    const bool exhausted = eventually([&] { return logged.sink().contains("cannot accept"); }, 5s);
    const auto connected = std::count_if(clients.begin(), clients.end(),
                                         [](const auto& client) { return client->isConnected(); });

    // Fillers and clients are released before the limit goes back up, so the server first recovers
    // through freed descriptors.
    for (int fd : fillers) {
        ::close(fd);
    }
    clients.clear();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
    EXPECT_TRUE(exhausted);

    auto start = Clock::now();
    // A new connection has to be accepted to get an answer, which shows that the accept loop is
    // still running.
    auto fresh = connect();
    auto version = fresh->request(versionRequest);
    ASSERT_TRUE(version && version->HasExtension(OMResponseRoot::version_checked_response));
    std::size_t warnings = 0;
    // Counts lines and not occurrences; the failed accepts of the whole burst must share a single
    // one.
    for (const auto& line : logged.sink().lines()) {
        warnings += line.text.find("cannot accept") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1u) << "one warning per burst of failed accepts";
    std::printf(
        "figures: %ld of 71 connections made under a limit of 64 descriptors; the server "
        "answered %.1f ms after they closed; %zu accept warning(s)\n",
        static_cast<long>(connected), millisecondsSince(start), warnings);
}

TEST_F(HostileClientTest, AVersionCheckIsAnsweredWhileLogInsAreHashed) {
    // The bound equals the five log-ins each connection sends, so none of the 250 is turned away
    // early and all of them must be hashed. The high iteration count makes that work long enough
    // to measure against.
    restartWith([](ServerSettings& s) { s.maxLogInsInFlight = 5; }, 20000);
    constexpr int kConnections = 50;
    constexpr int kPerConnection = 5;
    std::vector<std::unique_ptr<TestClient>> attackers;
    std::vector<std::vector<int>> ids(kConnections);
    auto start = Clock::now();
    for (int c = 0; c < kConnections; ++c) {
        attackers.push_back(connect());
        for (int i = 0; i < kPerConnection; ++i) {
            // Sending does not wait for the answer, so the log-ins pile up at the server before
            // the version check is asked. The ids are kept per connection to collect the answers
            // later.
            ids[c].push_back(attackers.back()->sendRequest(
                [](OMRequest& r) { loginRequest(r, kAliceLogin, "wrong"); }));
        }
    }
    auto asked = Clock::now();
    auto anonymous = connect();
    auto version = anonymous->request(versionRequest);
    const double versionMs = millisecondsSince(asked);
    ASSERT_TRUE(version && version->HasExtension(OMResponseRoot::version_checked_response));

    int refused = 0;
    for (int c = 0; c < kConnections; ++c) {
        for (int id : ids[c]) {
            auto answer = attackers[c]->waitForResponse(id);
            ASSERT_TRUE(answer);
            // Counts only the answers that say the log-in failed. A log-in turned away with a
            // transient error would leave the sum below 250.
            refused += errorKind(*answer) == OMResponseRoot::kLoginFailedErrorFieldNumber;
        }
    }
    const double hashingMs = millisecondsSince(start);
    EXPECT_EQ(refused, kConnections * kPerConnection);
    // The version check must take less than a quarter of the whole run: if the hashing takes 1000
    // ms, it has to be answered within 250 ms.
    EXPECT_LT(versionMs * 4, hashingMs) << "the version check waited behind the hashing";

    // Past the bound, the log-ins of one connection are refused at once.
    auto greedy = connect();
    std::vector<int> greedyIds;
    // Twelve at once against a bound of five. How many are refused depends on how fast the earlier
    // ones finish hashing, so the test asks for at least one and not for exactly seven.
    for (int i = 0; i < 12; ++i) {
        greedyIds.push_back(
            greedy->sendRequest([](OMRequest& r) { loginRequest(r, kBobLogin, "wrong"); }));
    }
    int transient = 0;
    for (int id : greedyIds) {
        auto answer = greedy->waitForResponse(id);
        ASSERT_TRUE(answer);
        transient += errorKind(*answer) == OMResponseRoot::kTransientErrorResponseFieldNumber;
    }
    EXPECT_GT(transient, 0);
    std::printf(
        "figures: version check answered in %.2f ms while %d wrong-password log-ins took "
        "%.0f ms to hash; %d of 12 log-ins past the bound of one connection refused\n",
        versionMs, kConnections * kPerConnection, hashingMs, transient);
}

TEST_F(HostileClientTest, UnknownAndKnownLoginsTakeTheSameTime) {
    // No setting changes; the restart is there for the iteration count, which makes the hash
    // outweigh the rest of the round trip.
    restartWith([](ServerSettings&) {}, 20000);
    auto client = connect();
    std::vector<double> known;
    std::vector<double> unknown;
    // Known and unknown logins take turns, so a slow spell of the machine falls on both lists and
    // not on one.
    for (int i = 0; i < 15; ++i) {
        const std::pair<const char*, std::vector<double>*> attempts[] = {
            {kAliceLogin, &known}, {"nobody@example.org", &unknown}};
        for (const auto& [login, times] : attempts) {
            auto start = Clock::now();
            // The login is copied into a capture of its own because C++17 does not let a lambda
            // capture a structured binding directly.
            auto answer =
                client->request([login = login](OMRequest& r) { loginRequest(r, login, "wrong"); });
            times->push_back(millisecondsSince(start));
            ASSERT_TRUE(answer);
            EXPECT_EQ(errorKind(*answer), OMResponseRoot::kLoginFailedErrorFieldNumber);
        }
    }
    // Scheduling noise on a busy machine moves either median by a few milliseconds; an
    // unknown login answered without hashing would be some fifty times faster, far
    // outside these bounds.
    const double ratio = median(unknown) / median(known);
    // With a known login at 20 ms, an unknown one may take from just over 10 ms to just under 40
    // ms.
    EXPECT_GT(ratio, 0.5);
    EXPECT_LT(ratio, 2.0);
    std::printf(
        "figures: median answer %.2f ms for a known login, %.2f ms for an unknown one "
        "(ratio %.2f)\n",
        median(known), median(unknown), ratio);
}

TEST_F(HostileClientTest, ASlowReaderIsClosedAndMemoryStaysBounded) {
    // The queue bound of 1 MiB is reached after about sixteen of the 64 KiB pushes, long before
    // the 1600 are through.
    restartWith([](ServerSettings& s) { s.maxQueuedWriteBytes = 1024 * 1024; });
    auto reader = loggedIn(kAliceLogin, kAlicePassword);  // never reads below
    auto bystander = loggedIn(kBobLogin, kBobPassword);
    OMPushUp big;
    big.MutableExtension(OMPushUpRoot::presence_updated_push_up)->set_user_id(bobId);
    pad(big, 64 * 1024);
    // Taken after both log-ins and after the message is built, so the growth measured is that of
    // the pushes.
    const long before = residentKiB();
    constexpr int kPushes = 1600;  // 100 MiB
    for (int i = 0; i < kPushes; ++i) {
        // Called on the server directly, from the test's thread. Once the reader's connection is
        // closed, the remaining pushes have no session of Alice to go to.
        server->pushToUser(aliceId, big);
    }
    const long grown = residentKiB() - before;
    EXPECT_TRUE(reader->waitForClose());
    if (!kKeepsFreedMemory) {
        // Less than half of the 100 MiB pushed. The margin above the 1 MiB queue leaves room for
        // socket buffers and for what the allocator keeps.
        EXPECT_LT(grown, 48 * 1024) << "KiB";
    }
    // The other connection must still be served: the overflow costs the slow reader its connection
    // and no one else.
    auto still = bystander->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_own_profile_request); });
    EXPECT_TRUE(still && still->HasExtension(OMResponseRoot::own_profile_loaded_response));
    std::printf(
        "figures: %d pushes of 64 KiB (100 MiB) to a reader that does not read: RSS grew "
        "%ld KiB, the connection was closed\n",
        kPushes, grown);
}

TEST_F(HostileClientTest, FramesOverThePreLogInCapAreRefused) {
    restartWith([](ServerSettings& s) { s.maxFrameSizeBeforeLogIn = 1024; });
    auto small = connect();
    // About 505 bytes of padding stay below the cap of 1024, which shows that padding by itself is
    // not what gets a frame refused.
    auto answered = small->request([](OMRequest& r) {
        versionRequest(r);
        pad(r, 500);
    });
    EXPECT_TRUE(answered && answered->HasExtension(OMResponseRoot::version_checked_response));

    auto large = connect();
    // Sent without waiting for an answer, since the expected outcome is a closed connection.
    large->sendRequest([](OMRequest& r) {
        versionRequest(r);
        pad(r, 2000);
    });
    EXPECT_TRUE(large->waitForClose());
    // Only announced, never sent: the prefix alone closes.
    auto announced = connect();
    // The prefix promises 8 MiB and no body follows. A server that waited for the body before
    // judging the size would keep this connection open.
    announced->sendBytes(FramePrefix::write(8 * 1024 * 1024));
    EXPECT_TRUE(announced->waitForClose());

    // Logged in, the general cap holds.
    auto member = loggedIn(kAliceLogin, kAlicePassword);
    // About 4000 bytes would be refused before log-in, so an answer shows that the cap was raised
    // for this connection.
    auto loaded = member->request([](OMRequest& r) {
        r.MutableExtension(OMRequestRoot::load_own_profile_request);
        pad(r, 4000);
    });
    EXPECT_TRUE(loaded && loaded->HasExtension(OMResponseRoot::own_profile_loaded_response));
    std::printf(
        "figures: 2000-byte and 8 MiB frames before log-in closed (cap 1024); a "
        "4000-byte frame after log-in answered\n");
}

TEST_F(HostileClientTest, ARequestNamingTooManyItemsIsRefused) {
    restartWith([](ServerSettings& s) { s.maxRequestItems = 1000; });
    auto client = loggedIn(kAliceLogin, kAlicePassword);
    // The bound itself, one past it, and a number far beyond it.
    for (int count : {1000, 1001, 500000}) {
        auto answer = client->request([&](OMRequest& r) {
            auto* load = r.MutableExtension(OMRequestRoot::load_profile_request);
            for (int i = 0; i < count; ++i) {
                // The same id is repeated. Up to the bound the server answers with one profile per
                // entry, duplicates included, so what counts is the number of entries and not of
                // distinct users.
                load->add_contact_ids(bobId);
            }
        });
        ASSERT_TRUE(answer) << count;
        if (count <= 1000) {
            EXPECT_EQ(answer->GetExtension(OMResponseRoot::profile_loaded_response).profiles_size(),
                      count);
        } else {
            EXPECT_EQ(errorKind(*answer), OMResponseRoot::kParsingErrorResponseFieldNumber)
                << count;
        }
    }
}

TEST_F(HostileClientTest, IdleConnectionsAreClosedAfterTheTimeOut) {
    restartWith([](ServerSettings& s) { s.idleTimeout = 300ms; });
    auto start = Clock::now();
    auto silent = connect();
    auto midFrame = connect();
    // Announces 100 bytes and sends 11, so the frame never completes. Part of a frame must not
    // keep a connection alive.
    midFrame->sendBytes(FramePrefix::write(100) + "only a part");
    auto talker = connect();
    // Eight keep-alives 100 ms apart last about 800 ms, well past the time-out of 300 ms, while no
    // single gap comes near it.
    for (int i = 0; i < 8; ++i) {
        talker->sendPush(
            [](OMPushDown& p) { p.MutableExtension(OMPushDownRoot::keep_alive_push_down); });
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(silent->waitForClose());
    EXPECT_TRUE(midFrame->waitForClose());
    // Measured after the keep-alive loop, so it is at least some 800 ms and gives an upper bound,
    // not the moment of closing.
    const double closedAfter = millisecondsSince(start);
    // Keep-alives are frames: the talker is still served.
    auto version = talker->request(versionRequest);
    EXPECT_TRUE(version && version->HasExtension(OMResponseRoot::version_checked_response));
    std::printf(
        "figures: silent and mid-frame connections closed within %.0f ms (time-out "
        "300 ms); one sending keep-alives stayed\n",
        closedAfter);
}

TEST_F(HostileClientTest, MalformedFramesAreLoggedAsASummary) {
    platform::log::ScopedCapture logged;
    auto start = Clock::now();
    constexpr int kClients = 300;
    for (int i = 0; i < kClients; ++i) {
        auto client = connect();
        // Six bytes make the prefix longer than a 32-bit length can need, so it is malformed
        // whatever follows. Waiting for the close makes sure the server has dealt with this client
        // before the next one connects.
        client->sendBytes(std::string("\xff\xff\xff\xff\xff\x01", 6));
        EXPECT_TRUE(client->waitForClose());
    }
    const double seconds = millisecondsSince(start) / 1000.0;
    // The summary line may come some time after the last connection closed, hence the wait.
    auto summarised = [&] { return logged.sink().contains("more connections closed"); };
    EXPECT_TRUE(eventually(summarised, 3s));
    std::size_t lines = 0;
    for (const auto& line : logged.sink().lines()) {
        lines += line.tag == "Server" && line.level == platform::log::Level::Warning;
    }
    // The allowance grows with time and not with the number of clients: a run of 2.4 s may log 2 +
    // 3 = 5 lines for its 300 malformed frames.
    EXPECT_LE(lines, static_cast<std::size_t>(seconds) + 3);
    std::printf("figures: %d malformed frames in %.2f s gave %zu warning lines\n", kClients,
                seconds, lines);
}

TEST_F(HostileClientTest, AbandonedConferencesLeaveNoListenerEngineOrThread) {
    auto maker = std::make_shared<EngineMediaMaker>();
    // The media maker must be in place before restartWith starts the new server. The second
    // pointer lets the test ask how many conferences still hold an engine.
    media = maker;
    restartWith([](ServerSettings& s) { s.conferenceUnjoinedTimeout = 200ms; });
    auto owner = loggedIn(kAliceLogin, kAlicePassword);
    // Taken after the owner's log-in, so the threads of that connection are part of the baseline.
    const std::size_t threadsBefore = threadCount();
    std::size_t threadsPeak = threadsBefore;
    std::vector<std::uint16_t> ports;
    int failedJoins = 0;
    for (int i = 0; i < 100; ++i) {
        Created conference = create(*owner, bobId);
        ASSERT_NE(conference.port, 0);
        ports.push_back(conference.port);
        // Odd rounds try a join and even ones leave the conference untouched, so both ways of
        // abandoning one are covered fifty times.
        if (i % 2 == 1) {
            // A join whose offer the engine cannot answer: the engine starts, then fails.
            TestClient manager(conference.port);
            auto refused = join(manager, conference, aliceId, conference.token,
                                [](OMJoinConferenceRequest::Offer& o) {
                                    o.mutable_session_description()->set_type("offer");
                                    // A session description without a media section, which gives
                                    // the engine nothing to answer.
                                    o.mutable_session_description()->set_sdp(
                                        "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n");
                                });
            ASSERT_TRUE(refused);
            // The join has to fail with a parsing error. Another kind of error is not counted, and
            // the total would then miss 50.
            failedJoins += errorKind(*refused) == OMResponseRoot::kParsingErrorResponseFieldNumber;
            threadsPeak = std::max(threadsPeak, threadCount());
        }
    }
    EXPECT_EQ(failedJoins, 50);
    // Tries to connect to each port and counts those that accept. The probing client is a
    // temporary and disconnects at once, so it does not join anything.
    auto listening = [&ports] {
        return std::count_if(ports.begin(), ports.end(),
                             [](std::uint16_t port) { return TestClient(port).isConnected(); });
    };
    // The unjoined time is 200 ms, but the conferences end on the server's own threads, so the
    // test polls instead of sleeping for a fixed time.
    EXPECT_TRUE(eventually([&] { return listening() == 0; }, 10s)) << listening() << " listening";
    EXPECT_TRUE(eventually([&] { return maker->liveConferences() == 0; }, 10s));
    // The media worker thread stays for the next conference.
    EXPECT_TRUE(eventually([&] { return threadCount() <= threadsBefore + 1; }, 10s))
        << threadCount() << " threads, " << threadsBefore << " before";
    // The ended conferences are gone: invitations say so.
    EXPECT_TRUE(owner->waitForPush(OMPushUpRoot::kConferenceDestroyedPushUpFieldNumber));
    std::printf(
        "figures: 100 conferences abandoned (50 after a failed join with an offer): %ld "
        "listening, %d engines, %zu threads after (%zu before, %zu at the peak)\n",
        static_cast<long>(listening()), maker->liveConferences(), threadCount(), threadsBefore,
        threadsPeak);
}

// Holding a valid token is not enough: a request that names a user must come from a connection
// that belongs to that user. Most of the cases below use Bob's real token from connections that
// are not his.
TEST_F(HostileClientTest, ConferenceRequestsActOnlyForTheirConnectionsUser) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    Created conference = create(*alice, bobId);
    // The test learns Bob's token in the way his client would, from the invitation pushed to his
    // main session.
    auto invitation = bob->waitForPush(OMPushUpRoot::kInvitationReceivedPushUpFieldNumber);
    ASSERT_TRUE(invitation);
    const std::string bobToken =
        invitation->GetExtension(OMPushUpRoot::invitation_received_push_up).security_token();
    // An empty token would make the comparison with the owner's pass without proving anything.
    ASSERT_FALSE(bobToken.empty());
    EXPECT_NE(bobToken, conference.token);

    // An anonymous connection cannot be Bob with the owner's token, nor leave for him.
    TestClient intruder(conference.port);
    auto posing = join(intruder, conference, bobId, conference.token);
    ASSERT_TRUE(posing);
    EXPECT_EQ(errorKind(*posing), OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber);

    // Each participant joins over a separate connection to the conference's own port, apart from
    // the main session.
    TestClient aliceManager(conference.port);
    TestClient bobManager(conference.port);
    ASSERT_TRUE(join(aliceManager, conference, aliceId, conference.token)
                    ->HasExtension(OMResponseRoot::conference_joined_response));
    ASSERT_TRUE(join(bobManager, conference, bobId, bobToken)
                    ->HasExtension(OMResponseRoot::conference_joined_response));

    struct Case {
        const char* name;
        TestClient* client;
        std::function<void(OMRequest&)> fill;
    };
    // The returned function takes copies of the user and the token, because it runs after this
    // call's arguments are gone. The conference outlives it and is held by reference.
    auto leaveFor = [&](const std::string& userId, const std::string& token) {
        return [&conference, userId, token](OMRequest& r) {
            auto* leave = r.MutableExtension(OMRequestRoot::leave_conference_request);
            leave->set_conference_id(conference.id);
            leave->set_security_token(token);
            leave->set_user_id(userId);
        };
    };
    const Case cases[] = {
        {"Alice's manager connection leaves for Bob", &aliceManager, leaveFor(bobId, bobToken)},
        {"Alice's main session leaves for Bob", alice.get(), leaveFor(bobId, bobToken)},
        {"an anonymous connection leaves for Bob", &intruder, leaveFor(bobId, bobToken)},
        {"Alice's manager connection joins as Bob", &aliceManager,
         [&](OMRequest& r) {
             auto* join = r.MutableExtension(OMRequestRoot::join_conference_request);
             join->set_conference_id(conference.id);
             join->set_security_token(bobToken);
             join->set_user_id(bobId);
         }},
        {"Alice's manager connection offers as Bob", &aliceManager,
         [&](OMRequest& r) {
             auto* offers = r.MutableExtension(OMRequestRoot::create_conference_offers_request);
             offers->set_conference_id(conference.id);
             offers->set_security_token(bobToken);
             offers->set_user_id(bobId);
             offers->add_offers()->set_to_peer_id(aliceId);
         }},
    };
    // The cases run one after another in the same conference, so a leave wrongly carried out would
    // also spoil Bob's own leave afterwards.
    for (const auto& c : cases) {
        auto response = c.client->request(c.fill);
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(errorKind(*response), OMResponseRoot::kNotAuthorizedErrorResponseFieldNumber)
            << c.name;
    }
    // Bob is still in: his own leave is the one that works.
    auto left = leave(bobManager, {conference.id, bobToken, conference.port}, bobId);
    EXPECT_TRUE(left && left->HasExtension(OMResponseRoot::ack_response));
    // Each wait takes the next status push in order: the first comes from Bob's join and has to be
    // taken before the one for his leave can be seen.
    auto status = aliceManager.waitForPush(OMPushUpRoot::kUserStatusUpdatedPushUpFieldNumber);
    ASSERT_TRUE(status);  // Bob on the air
    status = aliceManager.waitForPush(OMPushUpRoot::kUserStatusUpdatedPushUpFieldNumber);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->GetExtension(OMPushUpRoot::user_status_updated_push_up).user_id(), bobId);
    EXPECT_EQ(status->GetExtension(OMPushUpRoot::user_status_updated_push_up).user_status(),
              OM_CONFERENCE_USER_STATUS_LEFT);
}

TEST_F(HostileClientTest, SessionTokensAreRevokedExpireAndAreBounded) {
    restartWith([](ServerSettings& s) {
        // The small bound and the short lifetime are shared by the whole test, so the checks made
        // before the sleep have to finish within a second of their log-ins.
        s.maxSessionTokensPerAccount = 3;
        s.sessionTokenLifetime = 1s;
    });
    auto session = connect();
    // The token is saved before the log-out, which must make it useless even though its lifetime
    // has not run out.
    const std::string revoked = tokenOf(session->logIn(kAliceLogin, kAlicePassword));
    ASSERT_TRUE(
        session->request([](OMRequest& r) { r.MutableExtension(OMRequestRoot::logout_request); }));
    EXPECT_TRUE(refusedToken(logInWithToken(revoked))) << "revoked by the log-out";

    std::vector<std::string> tokens;
    for (int i = 0; i < 4; ++i) {
        // The client is a temporary and its connection closes after the log-in. The tokens have to
        // survive that, since the newest is used below from another connection.
        tokens.push_back(tokenOf(connect()->logIn(kBobLogin, kBobPassword)));
    }
    EXPECT_TRUE(refusedToken(logInWithToken(tokens[0]))) << "the oldest of four, bound three";
    EXPECT_TRUE(logInWithToken(tokens[3])->HasExtension(OMResponseRoot::logged_in_response));
    // Just over the lifetime of one second. This token was among the newest three, so its age is
    // what the refusal must come from.
    std::this_thread::sleep_for(1100ms);
    EXPECT_TRUE(refusedToken(logInWithToken(tokens[2]))) << "expired";
}

TEST_F(HostileClientTest, PresenceFollowsTheSessionsOfAnAccount) {
    // Bob is the observer: presence is read from his contact list, so the two accounts have to
    // become contacts first.
    auto bob = loggedIn(kBobLogin, kBobPassword);
    auto first = loggedIn(kAliceLogin, kAlicePassword);
    ASSERT_NO_FATAL_FAILURE(makeContacts(*first, *bob, aliceId, bobId));
    auto second = loggedIn(kAliceLogin, kAlicePassword);
    // Establishes the starting point, so that a later offline status is known to be a change.
    ASSERT_EQ(presenceSeenBy(*bob, aliceId), OM_PRESENCE_STATUS_AVAILABLE);

    // Ends one session while the second stays open, so the account must still count as present.
    ASSERT_TRUE(
        first->request([](OMRequest& r) { r.MutableExtension(OMRequestRoot::logout_request); }));
    EXPECT_EQ(presenceSeenBy(*bob, aliceId), OM_PRESENCE_STATUS_AVAILABLE)
        << "one of two sessions logged out";

    // Bob logs in on Alice's last connection: Alice has no session left.
    auto again = second->logIn(kBobLogin, kBobPassword);
    // The log-in must succeed for the next check to mean anything: it is what takes the connection
    // away from Alice without a log-out or a close.
    ASSERT_TRUE(again && again->HasExtension(OMResponseRoot::logged_in_response));
    EXPECT_EQ(presenceSeenBy(*bob, aliceId), OM_PRESENCE_STATUS_OFFLINE);
}

TEST_F(HostileClientTest, RequestsTheServerDoesNotCarryOutAnswerAnError) {
    // Password changes, registrations, profiles, contacts and mail invitations are
    // carried out (the desks' tests); what is left unimplemented, such as the linked
    // social accounts, must never look as if it had worked.
    auto client = loggedIn(kAliceLogin, kAlicePassword);
    // The extension is set without fields, as its presence is enough to choose the request.
    auto response = client->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::get_linked_account_request); });
    ASSERT_TRUE(response);
    // The answer must be an explicit error. An empty success would pass the check above and
    // mislead a client.
    EXPECT_EQ(errorKind(*response), OMResponseRoot::kInternalServerErrorResponseFieldNumber);
}

}  // namespace
