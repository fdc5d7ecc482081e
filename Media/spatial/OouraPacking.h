#pragma once

#include "Media/spatial/Vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace msm::ooura {

// Ooura's packed real spectrum: R[0] in element 0, R[N/2] in element 1, and
// R[k], I[k] in elements 2k and 2k + 1, with R[k] = sum x cos(2 pi k n / N) and
// I[k] = sum x sin(2 pi k n / N). The engine's bins use the e^(-i) sign, so the
// imaginary parts change sign on the way in and out.

template <typename W>
void unpackSpectrum(const W* work, uint64_t n, ComplexVector& out) {
    auto* bins = out.data();
    bins[0] = {0.0, 0.0};  // DC is discarded
    bins[n / 2] = {static_cast<double>(work[1]), 0.0};
    for (uint64_t k = 1; k < n / 2; ++k) {
        bins[k] = {static_cast<double>(work[2 * k]), -static_cast<double>(work[2 * k + 1])};
    }
}

template <typename W>
void packSpectrum(const ComplexVector& in, uint64_t n, W* work) {
    const auto* bins = in.data();
    work[0] = static_cast<W>(bins[0].real());
    work[1] = static_cast<W>(bins[n / 2].real());
    for (uint64_t k = 1; k < n / 2; ++k) {
        work[2 * k] = static_cast<W>(bins[k].real());
        work[2 * k + 1] = static_cast<W>(-bins[k].imag());
    }
}

template <typename W>
void loadSamples(const Vector<double>& in, uint64_t n, W* work) {
    const uint64_t count = in.size() < n ? in.size() : n;
    for (uint64_t i = 0; i < count; ++i) {
        work[i] = static_cast<W>(in[i]);
    }
    for (uint64_t i = count; i < n; ++i) {
        work[i] = W{0};
    }
}

template <typename W>
void storeSamples(const W* work, uint64_t n, Vector<double>& out) {
    const uint64_t count = out.size() < n ? out.size() : n;
    for (uint64_t i = 0; i < count; ++i) {
        out[i] = static_cast<double>(work[i]);
    }
}

// Ooura's package needs at least 2 + sqrt(N/2) integers of bit-reversal work
// area; 66 covers every size up to 8192.
inline constexpr uint64_t kBitReversalWorkSize = 66;
inline constexpr uint64_t kMaximumSize = 8192;

// Throws std::invalid_argument unless n is a power of two in [4, 8192].
void checkSize(uint64_t n);

// The package's three work areas, in single precision.
struct WorkAreas {
    std::unique_ptr<float[]> twiddle;       // N/2, filled by the first transform
    std::unique_ptr<size_t[]> bitReversal;  // element 0 == 0 makes the package build its tables
    std::unique_ptr<float[]> work;          // N, transformed in place

    void allocate(uint64_t n);
    void release();
};

}  // namespace msm::ooura
