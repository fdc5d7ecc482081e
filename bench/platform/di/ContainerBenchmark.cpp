/*
 * Times two ways of getting an object from the dependency container: a shared class looked up by
 * its type, and a handler looked up by its type's name, with two declared properties to fill. One
 * of those needs is scoped per lookup and the other is shared. Each benchmark sets up its own
 * container before its loop, so that cost is not measured.
 */
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

class Executor {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
};

class Repository {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
};

// Shaped like a request handler: made anew for each request, with two needs.
class Handler : public platform::di::Object {
  public:
    static void declareInjections(platform::di::Injections<Handler>& in) {
        in.property("executor", &Handler::executor);
        in.property("repository", &Handler::repository);
    }
    std::shared_ptr<Executor> executor;
    std::shared_ptr<Repository> repository;
};

void BM_SharedInstanceLookup(benchmark::State& state) {
    platform::di::Container container;
    for (auto _ : state) {
        benchmark::DoNotOptimize(container.object<Repository>());
    }
}
BENCHMARK(BM_SharedInstanceLookup);

void BM_HandlerByNameWithInjection(benchmark::State& state) {
    platform::di::Container container;
    container.registerClasses<Handler>();
    // The name is made once, outside the loop, so only the lookup by string is timed.
    const std::string name = platform::di::typeName<Handler>();
    for (auto _ : state) {
        benchmark::DoNotOptimize(container.objectNamed(name));
    }
}
BENCHMARK(BM_HandlerByNameWithInjection);

}  // namespace
