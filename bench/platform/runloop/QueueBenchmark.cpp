#include "platform/runloop/HeadlessMainQueue.h"
#include "platform/runloop/SerialQueue.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Posting and running a batch of jobs on the headless main queue.
void BM_MainQueuePostAndDrain(benchmark::State& state) {
    platform::HeadlessMainQueue queue;
    const auto batch = state.range(0);
    std::int64_t ran = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < batch; ++i) {
            queue.post([&ran] { ++ran; });
        }
        queue.drain();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MainQueuePostAndDrain)->Arg(1)->Arg(64);

// Jobs handed to a serial queue from another thread, waited for once per batch:
// the path of every pushed message on its way to the push pipeline.
void BM_SerialQueueAsync(benchmark::State& state) {
    platform::SerialQueue queue("bench");
    const auto batch = state.range(0);
    std::int64_t ran = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < batch; ++i) {
            queue.async([&ran] { ++ran; });
        }
        queue.sync([] {});
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_SerialQueueAsync)->Arg(1)->Arg(64);

// One synchronous round trip, as a handler that dispatches a request synchronously.
void BM_SerialQueueSyncRoundTrip(benchmark::State& state) {
    platform::SerialQueue queue("bench");
    for (auto _ : state) {
        queue.sync([] {});
    }
}
BENCHMARK(BM_SerialQueueSyncRoundTrip);

}  // namespace
