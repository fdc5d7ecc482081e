// Requests per second and the median round trip of a small request answered at
// once by a loopback peer, with 1 and with 16 requests in flight (one thread per
// request in flight, all on one connection).
#include "core/connection/client/MessageExtensions.h"
#include "core/connection/client/ProtobufClient.h"
#include "core/connection/sessions/RequestGrabber.h"
#include "platform/log/Log.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/connection/support/ScriptedPeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct Loopback {
    // The acknowledgement carries the request's own message id, which ties it to that request when
    // several are in flight. Messages without a request get no answer.
    testpeer::ScriptedPeer peer{[](testpeer::PeerConnection& connection,
                                   const std::shared_ptr<const OMClientMessageDown>& message) {
        if (message->hasRequest()) {
            connection.send(*testpeer::acknowledgement(message->request().messageId()));
        }
    }};
    // Declared after the peer, so the peer exists and has its port before the constructor body
    // connects.
    std::shared_ptr<ProtobufClient> client = ProtobufClient::create();

    Loopback() {
        ConnectionConfiguration configuration;
        configuration.host = "127.0.0.1";
        configuration.port = peer.port();
        configuration.connectionTimeout = 5s;
        platform::Error error;
        client->connect(configuration, &error);
        if (error.isSet()) {
            // No benchmark state is at hand here to report a failure, so the whole program stops.
            std::abort();
        }
    }
};

Loopback& loopback() {
    // A static local is initialised once even when 16 threads arrive together, so they all share
    // one connection, and later runs reuse it.
    static Loopback shared;
    return shared;
}

void BM_RequestRoundTrip(benchmark::State& state) {
    Loopback& link = loopback();
    RequestGrabber grabber(link.client);
    std::vector<double> roundTrips;
    // Room for 65,536 samples keeps the vector from reallocating during the loop until that many
    // are stored.
    roundTrips.reserve(1 << 16);
    for (auto _ : state) {
        auto request = MessageExtensions::toRequest(OMCheckVersionRequest::defaultInstance(),
                                                    OMRequestRoot::checkVersionRequest());
        platform::Error error;
        // The clock starts after the request is built, so building counts towards the requests per
        // second but not the round trip.
        const auto sent = std::chrono::steady_clock::now();
        auto ack = grabber.sendAndExpect(*request, OMResponseRoot::ackResponse(), 10s, &error);
        roundTrips.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - sent)
                .count());
        if (!ack) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (!roundTrips.empty()) {
        // With an even count this picks the upper of the two middle samples: for 4 samples, index
        // 2, the third smallest.
        auto middle = roundTrips.begin() + static_cast<std::ptrdiff_t>(roundTrips.size() / 2);
        std::nth_element(roundTrips.begin(), middle, roundTrips.end());
        // Counters are summed over the threads and then divided by their number, so with 16
        // threads this is the mean of 16 medians.
        state.counters["median_rtt_us"] =
            benchmark::Counter(*middle, benchmark::Counter::kAvgThreads);
    }
}

// Threads mostly wait for answers, so the rate is taken from wall time, not CPU time.
BENCHMARK(BM_RequestRoundTrip)->Threads(1)->Threads(16)->UseRealTime();

}  // namespace
