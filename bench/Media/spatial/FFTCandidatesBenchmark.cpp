// The packaged real FFTs that could stand behind the engine's transform, each
// doing what the engine asks of it per frame: N = 1024 doubles in, the packed
// spectrum out as complex doubles, and back, scaled by 2/N.
//
// - PFFFT inside the WebRTC library (single precision, SIMD; real sizes must be
//   multiples of 32), by hand and through the engine's adapter;
// - Ooura's real DFT inside the WebRTC library (single precision), through the
//   engine's adapter (it serves the sizes below 32);
// - KissFFT (single precision in Debian);
// - FFmpeg's av_tx double-precision real transform (Debian builds libavutil
//   under the GPL, see the license printed first).

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/mem.h>
#include <libavutil/tx.h>
}
#include "Media/spatial/FFTOouraAdapter.h"
#include "Media/spatial/FFTPffftAdapter.h"

#include <kiss_fftr.h>
#include <third_party/pffft/src/pffft.h>

namespace {

// A multiple of 32, as PFFFT's real transform demands, and even, as KissFFT's does. The spectrum
// has N / 2 + 1 = 513 bins, from 0 to 512.
constexpr int N = 1024;
using Bins = std::vector<std::complex<double>>;

// Two sines of fixed frequency, the same for each candidate; no sample exceeds 1.2 in size.
std::vector<double> frame() {
    std::vector<double> x(N);
    for (int i = 0; i < N; ++i) {
        x[i] = std::sin(0.37 * i) + 0.2 * std::cos(1.3 * i);
    }
    return x;
}

// Times one forward and one inverse transform through an adapter. The result goes to `y`, unlike
// in the benchmarks below, which write it back to `x`. The factor 2 / N is 1/512 here.
template <typename Adapter>
void BM_EngineAdapter(benchmark::State& state) {
    Adapter fft(N);
    msm::Vector<double> x(N), y(N);
    const auto input = frame();
    std::copy(input.begin(), input.end(), x.begin());
    msm::ComplexVector bins(N / 2 + 1);
    for (auto _ : state) {
        fft.forward(bins, x);
        fft.inverse(y, bins);
        for (auto& v : y) {
            v *= 2.0 / N;
        }
        benchmark::DoNotOptimize(y.data());
    }
}

// The loop feeds its own output back as the next input. A forward and a backward pass multiply the
// signal by N, so the factor 1 / N keeps its size steady; without it the samples would grow
// 1024-fold with each iteration and soon overflow.
void BM_PffftInWebRTC(benchmark::State& state) {
    PFFFT_Setup* setup = pffft_new_setup(N, PFFFT_REAL);
    // PFFFT's SIMD code needs aligned buffers, which a plain vector does not promise; they must go
    // back through `pffft_aligned_free`.
    auto* a = static_cast<float*>(pffft_aligned_malloc(N * sizeof(float)));
    auto* b = static_cast<float*>(pffft_aligned_malloc(N * sizeof(float)));
    auto* work = static_cast<float*>(pffft_aligned_malloc(N * sizeof(float)));
    auto x = frame();
    Bins bins(N / 2 + 1);
    for (auto _ : state) {
        for (int i = 0; i < N; ++i) {
            a[i] = static_cast<float>(x[i]);
        }
        pffft_transform_ordered(setup, a, b, work, PFFFT_FORWARD);
        // The ordered layout keeps the two purely real bins in the first two floats: b[0] is bin 0
        // and b[1] is bin 512. The others follow as pairs, so bin 1 is b[2] and b[3]. Bin 0 is
        // discarded, which removes the signal's mean.
        bins[0] = 0.0;
        bins[N / 2] = b[1];
        for (int k = 1; k < N / 2; ++k) {
            bins[k] = {b[2 * k], b[2 * k + 1]};
        }
        // Packs the bins the same way again, with bin 512 in b[1]; the copy out and back is part
        // of the measured cost.
        b[0] = 0.0f;
        b[1] = static_cast<float>(bins[N / 2].real());
        for (int k = 1; k < N / 2; ++k) {
            b[2 * k] = static_cast<float>(bins[k].real());
            b[2 * k + 1] = static_cast<float>(bins[k].imag());
        }
        pffft_transform_ordered(setup, b, a, work, PFFFT_BACKWARD);
        for (int i = 0; i < N; ++i) {
            x[i] = a[i] * (1.0 / N);
        }
        benchmark::DoNotOptimize(x.data());
    }
    pffft_aligned_free(work);
    pffft_aligned_free(b);
    pffft_aligned_free(a);
    pffft_destroy_setup(setup);
}

void BM_KissFFT(benchmark::State& state) {
    // The second argument picks the direction, 0 for forward and 1 for inverse. With null memory
    // arguments the library allocates each configuration, hence the two frees at the end.
    kiss_fftr_cfg forward = kiss_fftr_alloc(N, 0, nullptr, nullptr);
    kiss_fftr_cfg inverse = kiss_fftr_alloc(N, 1, nullptr, nullptr);
    std::vector<float> a(N);
    std::vector<kiss_fft_cpx> c(N / 2 + 1);
    auto x = frame();
    Bins bins(N / 2 + 1);
    for (auto _ : state) {
        for (int i = 0; i < N; ++i) {
            a[i] = static_cast<float>(x[i]);
        }
        kiss_fftr(forward, a.data(), c.data());
        bins[0] = 0.0;
        for (int k = 1; k <= N / 2; ++k) {
            bins[k] = {c[k].r, c[k].i};
        }
        for (int k = 0; k <= N / 2; ++k) {
            c[k].r = static_cast<float>(bins[k].real());
            c[k].i = static_cast<float>(bins[k].imag());
        }
        // A real signal's spectrum has no imaginary part at bins 0 and 512.
        c[0].i = c[N / 2].i = 0.0f;
        kiss_fftri(inverse, c.data(), a.data());
        for (int i = 0; i < N; ++i) {
            // KissFFT does not normalize either, so the round trip is divided by N before `x` is
            // used again.
            x[i] = a[i] * (1.0 / N);
        }
        benchmark::DoNotOptimize(x.data());
    }
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
}

void BM_FFmpegAvTxDouble(benchmark::State& state) {
    AVTXContext* forward = nullptr;
    AVTXContext* inverse = nullptr;
    av_tx_fn forwardFn = nullptr;
    av_tx_fn inverseFn = nullptr;
    double scale = 1.0;
    // If either direction cannot be set up, the benchmark is reported as skipped with an error and
    // the others still run.
    if (av_tx_init(&forward, &forwardFn, AV_TX_DOUBLE_RDFT, 0, N, &scale, 0) < 0 ||
        av_tx_init(&inverse, &inverseFn, AV_TX_DOUBLE_RDFT, 1, N, &scale, 0) < 0) {
        state.SkipWithError("no double-precision real transform in this libavutil");
        return;
    }
    // The transforms are set up without the flag for unaligned data, so the buffers come from
    // `av_malloc`.
    auto* a = static_cast<double*>(av_malloc((N + 2) * sizeof(double)));
    auto* c = static_cast<AVComplexDouble*>(av_malloc((N / 2 + 1) * sizeof(AVComplexDouble)));
    auto x = frame();
    Bins bins(N / 2 + 1);
    for (auto _ : state) {
        std::copy(x.begin(), x.end(), a);
        forwardFn(forward, c, a, sizeof(AVComplexDouble));
        bins[0] = 0.0;
        for (int k = 1; k <= N / 2; ++k) {
            bins[k] = {c[k].re, c[k].im};
        }
        // The spectrum is written afresh in each iteration, as the inverse real transform
        // overwrites its input.
        for (int k = 0; k <= N / 2; ++k) {
            c[k] = {bins[k].real(), bins[k].imag()};
        }
        c[0].im = c[N / 2].im = 0.0;
        inverseFn(inverse, a, c, sizeof(double));
        for (int i = 0; i < N; ++i) {
            x[i] = a[i] * (1.0 / N);
        }
        benchmark::DoNotOptimize(x.data());
    }
    av_free(c);
    av_free(a);
    av_tx_uninit(&forward);
    av_tx_uninit(&inverse);
}

BENCHMARK(BM_EngineAdapter<FFTOouraAdapter>);
BENCHMARK(BM_EngineAdapter<FFTPffftAdapter>);
BENCHMARK(BM_PffftInWebRTC);
BENCHMARK(BM_KissFFT);
BENCHMARK(BM_FFmpegAvTxDouble);

}  // namespace

// Written out in place of the library's ready-made main so that the licence line comes before the
// results. `Initialize` takes the benchmark flags out of the arguments, and must come before the
// run.
int main(int argc, char** argv) {
    std::printf("libavutil license: %s\n", avutil_license());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
