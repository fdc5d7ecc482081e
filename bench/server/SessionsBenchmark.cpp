// The stand-in server under N concurrent clients on loopback (50, 200, 500), each on
// a connection of its own going round a bounded loop: version check, log-in with a
// password hashed as the accounts file stores it, presence, the loads of a start and
// log-out. Rounds per second, the log-in's median and 99th percentile, the 99th
// percentile of every other request, and the errors (a missing or unexpected answer).
#include "platform/log/Log.h"
#include "server/AccountStore.h"
#include "server/SessionServer.h"
#include "tests/server/TestClient.h"
#include "toolkit/KTGUID.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

using ombrel::server::AccountStore;
using ombrel::server::ServerSettings;
using ombrel::server::SessionServer;
using ombrel::testing::responseKind;
using ombrel::testing::TestClient;
using Clock = std::chrono::steady_clock;

// With 50 clients, indices 0 to 49 taken modulo 20 give accounts 0 to 9 three sessions each and
// accounts 10 to 19 two, so several clients are logged in to one account at a time.
constexpr int kAccounts = 20;
// An upper bound: a client leaves its loop at its first failure.
constexpr int kRounds = 3;
constexpr std::chrono::seconds kClientResponseTimeout{30};
constexpr const char* kPassword = "bench-password";

std::string loginOf(int index) {
    return "user" + std::to_string(index) + "@example.org";
}

// Accounts hashed with the iterations of a real accounts file.
AccountStore accounts() {
    // Hashed once and shared by all accounts, since they have the same password. The input is the
    // SHA-1 because that is what the client sends at log-in, not the plain text.
    const std::string hash = AccountStore::hashForClientPassword(TestClient::sha1(kPassword));
    std::string json = R"({"accounts": [)";
    for (int i = 0; i < kAccounts; ++i) {
        // The comma goes before each entry except the first, which keeps the array valid JSON.
        json += std::string(i ? "," : "") + R"({"login": ")" + loginOf(i) + R"(", "id": ")" +
                KTGUID::random().string() + R"(", "nickname": "u)" + std::to_string(i) +
                R"(", "password": ")" + hash + R"("})";
    }
    json += "]}";
    platform::Error error;
    auto store = AccountStore::fromJson(json, &error);
    // The JSON is built just above, so a refusal is a mistake in the benchmark itself and there is
    // nothing to measure.
    if (!store) {
        std::abort();
    }
    return std::move(*store);
}

// Enough descriptors for both ends of every connection.
void raiseDescriptorLimit() {
    // Server and clients share this process, so each connection takes two descriptors: 500 clients
    // need 1000 for the sockets alone. The soft limit may be raised as far as the hard one without
    // privileges.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Pairs the function that fills a request with the response field number that counts as its right
// answer.
struct Load {
    std::function<void(OMRequest&)> fill;
    int expected;
};

const std::vector<Load>& startLoads() {
    using Root = OMRequestRoot;
    using Answer = OMResponseRoot;
    // Built once, on the first call; the language makes that initialisation thread-safe, and the
    // client threads then just read it.
    static const std::vector<Load> loads = {
        {[](OMRequest& r) { r.MutableExtension(Root::load_own_profile_request); },
         Answer::kOwnProfileLoadedResponseFieldNumber},
        {[](OMRequest& r) { r.MutableExtension(Root::load_contacts_request); },
         Answer::kContactsLoadedResponseFieldNumber},
        {[](OMRequest& r) { r.MutableExtension(Root::load_groups_request); },
         Answer::kGroupsLoadedResponseFieldNumber},
        {[](OMRequest& r) { r.MutableExtension(Root::load_contact_events_request); },
         Answer::kContactEventsLoadedResponseFieldNumber},
        {[](OMRequest& r) { r.MutableExtension(Root::load_activities_request); },
         Answer::kActivitiesLoadedResponseFieldNumber},
        {[](OMRequest& r) {
             r.MutableExtension(Root::get_badge_counter_request)
                 ->add_badge_counter_types(OM_BADGE_COUNTER_TYPE_ALL);
         },
         Answer::kBadgeCounterGetResponseFieldNumber},
        {[](OMRequest& r) { r.MutableExtension(Root::load_favorites_request); },
         Answer::kFavoritesLoadedResponseFieldNumber},
        {[](OMRequest& r) { r.MutableExtension(Root::load_events_request)->set_nb_events(20); },
         Answer::kEventsLoadedResponseFieldNumber},
        {[](OMRequest& r) { r.MutableExtension(Root::load_meetings_request)->set_nb_meetings(20); },
         Answer::kMeetingsLoadedResponseFieldNumber},
    };
    return loads;
}

// Shared by all client threads of one iteration. The vectors are written under the mutex, while
// the two counters are atomic and are raised without it.
struct Figures {
    std::mutex mutex;
    std::vector<double> logIns;  // ms
    std::vector<double> others;  // ms
    std::atomic<int> errors{0};
    std::atomic<int> rounds{0};
};

// One client's loop; every answer is timed and checked.
void client(std::uint16_t port, int index, Figures& figures) {
    // An error is what the client would see: no answer within its response time-out.
    TestClient connection(port, kClientResponseTimeout);
    // Samples stay local to the thread until the loop ends, so that clients don't wait for each
    // other's lock while they are being timed.
    std::vector<double> logIns;
    std::vector<double> others;
    auto timed = [&](std::vector<double>& into, const std::function<void(OMRequest&)>& fill,
                     int expected) {
        auto start = Clock::now();
        auto answer = connection.request(fill);
        // Recorded before the answer is checked, so the time of a failed request counts in the
        // percentiles too.
        into.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!answer || responseKind(*answer) != expected) {
            ++figures.errors;
            return false;
        }
        return true;
    };
    using Root = OMRequestRoot;
    using Answer = OMResponseRoot;
    for (int round = 0; round < kRounds && connection.isConnected(); ++round) {
        bool ok = timed(
            others, [](OMRequest& r) { r.MutableExtension(Root::check_version_request); },
            Answer::kVersionCheckedResponseFieldNumber);
        // The short-circuit skips the remaining requests after a failure, so a broken round adds
        // one error and not one for each step left.
        ok = ok && timed(
                       logIns,
                       [index](OMRequest& r) {
                           auto* login = r.MutableExtension(Root::login_request);
                           login->set_login(loginOf(index % kAccounts));
                           login->set_password(TestClient::sha1(kPassword));
                       },
                       Answer::kLoggedInResponseFieldNumber);
        ok = ok && timed(
                       others,
                       [](OMRequest& r) {
                           r.MutableExtension(Root::update_presence_request)
                               ->set_presence_status(OM_PRESENCE_STATUS_AVAILABLE);
                       },
                       Answer::kAckResponseFieldNumber);
        for (const auto& load : startLoads()) {
            ok = ok && timed(others, load.fill, load.expected);
        }
        // The log-out ends the session but not the loop: the next round logs in again over the
        // same connection.
        ok = ok && timed(
                       others, [](OMRequest& r) { r.MutableExtension(Root::logout_request); },
                       Answer::kAckResponseFieldNumber);
        if (!ok) {
            break;
        }
        ++figures.rounds;
    }
    std::lock_guard lock(figures.mutex);
    figures.logIns.insert(figures.logIns.end(), logIns.begin(), logIns.end());
    figures.others.insert(figures.others.end(), others.begin(), others.end());
}

// Takes the values by copy because it sorts them. The rank is rounded down, without interpolation:
// for 150 samples, 0.99 * 149 = 147.51 picks index 147, the third largest. No samples give 0.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

void BM_ConcurrentSessions(benchmark::State& state) {
    // The server runs in this process, so its log output would weigh on the measured times.
    platform::log::setDefaultSinksEnabled(false);
    raiseDescriptorLimit();
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ServerSettings settings;
        // Port 0 lets the system choose a free port; the clients get the real one from
        // server.port().
        settings.port = 0;
        settings.conferencePortFirst = 0;
        settings.conferencePortLast = 0;
        // Hashing, building the accounts and starting the server come before the clock starts and
        // stay out of the result.
        SessionServer server(settings, accounts());
        platform::Error error;
        if (!server.start(&error)) {
            state.SkipWithError(error.description.c_str());
            return;
        }
        Figures figures;
        auto start = Clock::now();
        std::vector<std::thread> threads;
        threads.reserve(static_cast<std::size_t>(clients));
        for (int i = 0; i < clients; ++i) {
            // std::thread copies its arguments, hence std::ref; figures outlives the threads
            // because they are joined below.
            threads.emplace_back(client, server.port(), i, std::ref(figures));
        }
        // Once all threads are joined their writes are visible here, so the vectors are read below
        // without the mutex.
        for (auto& thread : threads) {
            thread.join();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // UseManualTime() takes the iteration's duration from this call.
        state.SetIterationTime(seconds);
        state.counters["rounds_per_s"] = figures.rounds.load() / seconds;
        state.counters["login_p50_ms"] = percentile(figures.logIns, 0.50);
        state.counters["login_p99_ms"] = percentile(figures.logIns, 0.99);
        state.counters["other_p99_ms"] = percentile(figures.others, 0.99);
        state.counters["errors"] = figures.errors.load();
        // A full run gives clients times kRounds, 150 for 50 clients; a lower figure means that
        // some clients stopped early.
        state.counters["rounds"] = figures.rounds.load();
    }
    platform::log::setDefaultSinksEnabled(true);
}

// One iteration is already a whole load run, and the counters are assigned rather than summed, so
// more iterations would report the last one's figures.
BENCHMARK(BM_ConcurrentSessions)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
