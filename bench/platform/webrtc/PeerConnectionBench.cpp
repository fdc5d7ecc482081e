#include "platform/log/Log.h"
#include "tests/platform/webrtc/PrivateNetwork.h"
#include "tests/platform/webrtc/TestPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <time.h>

namespace ombrel::test {
namespace {

// Static initialisation runs while the program has one thread.
const bool privateNetwork = [] {
    std::string why;
    platform::log::setDefaultSinksEnabled(false);
    return enterPrivateNetwork(&why);
}();

int channelOf(TestPeer& peer, const TestPeer::Offer& remote) {
    int channel = -1;
    peer.voice().rtp_rtcp()->FindChannelFromSsrc(firstSsrc(remote.description.sdp),
                                                 platform::webrtc::kSsrcReceiving, channel);
    return channel;
}

struct Call {
    std::unique_ptr<TestPeer> a = std::make_unique<TestPeer>(440.0);
    std::unique_ptr<TestPeer> b = std::make_unique<TestPeer>(1000.0);

    void connect() {
        auto offer = a->createOffer();
        b->applyRemote(offer);
        auto answer = b->createAnswer();
        a->applyRemote(answer);
        b->transport->pull(channelOf(*b, offer));
        a->transport->pull(channelOf(*a, answer));
    }
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// From creating two peer connections to the first decoded frame with the tone in it,
// offer, answer and candidates exchanged as text over loopback with DTLS-SRTP.
void BM_TimeToFirstDecodedFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Call call;
        call.connect();
        if (!call.b->transport->waitForSound(std::chrono::seconds(15))) {
            state.SkipWithError("no decoded audio");
            return;
        }
        auto elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    state.counters["private_network"] = privateNetwork ? 1 : 0;
}
BENCHMARK(BM_TimeToFirstDecodedFrame)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// CPU time of the whole process (two engines: capture, processing, Opus both ways,
// SRTP, decoding, pulling) per second of two-way audio.
void BM_TwoWayAudioCpuPerSecond(benchmark::State& state) {
    Call call;
    call.connect();
    if (!call.a->transport->waitForSound(std::chrono::seconds(15)) ||
        !call.b->transport->waitForSound(std::chrono::seconds(15))) {
        state.SkipWithError("no decoded audio");
        return;
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        double cpuStart = processCpuSeconds();
        auto wallStart = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        cpu += processCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    }
    state.counters["cpu_ms_per_audio_s"] = 1000.0 * cpu / wall;
}
BENCHMARK(BM_TwoWayAudioCpuPerSecond)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ombrel::test
