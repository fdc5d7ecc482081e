/*
 * Measures what one KTEventBus publication costs with 1, 8 and 64 listeners subscribed to the same
 * event type. The listeners merely count their calls, which leaves the bus's own work as the cost.
 */
#include "platform/log/Log.h"
#include "toolkit/KTEventBus.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class BenchmarkEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(BenchmarkEvent)
};

class CountingListener : public KTEventBusDelegate {
  public:
    void eventBus(KTEventBus&, const std::shared_ptr<const KTEvent>&) override { ++calls; }
    long calls = 0;
};

// One publication to a number of listeners, the log line included.
void publishToListeners(benchmark::State& state) {
    platform::log::setDefaultSinksEnabled(false);
    KTEventBus bus;
    std::vector<std::shared_ptr<CountingListener>> listeners;
    for (int i = 0; i < state.range(0); ++i) {
        // The vector keeps the listeners alive for the whole loop.
        listeners.push_back(std::make_shared<CountingListener>());
        bus.addListener(listeners.back(), BenchmarkEvent::classEventType());
    }
    const auto event = std::make_shared<BenchmarkEvent>();
    for (auto _ : state) {
        bus.publishEvent(event);
    }
    // An item is one delivery: 8 listeners make 8 items a publication.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(publishToListeners)->Arg(1)->Arg(8)->Arg(64);

}  // namespace
