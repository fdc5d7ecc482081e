/*
 * Times the mail address check on an ordinary address and on long ones built to be refused, and
 * fits the latter's growth to a linear curve.
 */
#include "toolkit/KTStringEmail.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Addresses that make a backtracking matcher of the address pattern blow up.
std::string adversarialAddress(int length) {
    // Length 8 gives 3 + 16 + 5 = 24 characters; the closing "!" makes the address invalid at its
    // very end.
    std::string text = "ab@";
    for (int i = 0; i < length; ++i) {
        text += "aa";
    }
    return text + ".org!";
}

void BM_ValidMail(benchmark::State& state) {
    const std::string address = "ada.lovelace@mail.example.org";
    for (auto _ : state) {
        benchmark::DoNotOptimize(KTStringEmail::isValidMail(address));
    }
}
BENCHMARK(BM_ValidMail);

void BM_AdversarialMail(benchmark::State& state) {
    const std::string address = adversarialAddress(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(KTStringEmail::isValidMail(address));
    }
    // The text has 2n + 8 characters, so time linear in n is also linear in the text.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AdversarialMail)->RangeMultiplier(8)->Range(8, 32768)->Complexity(benchmark::oN);

}  // namespace
