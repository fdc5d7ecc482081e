#pragma once

#include "Media/spatial/Vector.h"

#include <cstdint>

// The engine's real FFT of a fixed size N (a power of two, at least 4): N reals
// to the N/2 + 1 bins from 0 to Nyquist and back.
//
// Contract every implementation keeps:
// - forward: bin k is X[k] = sum x[n] e^(-2 pi i k n / N) for 1 <= k <= N/2; bin 0
//   is forced to 0 (the DC term is discarded). `out` already holds N/2 + 1 bins.
// - inverse: the imaginary parts of bins 0 and N/2 are ignored; no scaling, so the
//   result is N/2 times the signal the spectrum describes. `out`'s count (at most N)
//   says how many samples to deliver.
// - neither allocates: every work area is made by allocate().
class IFFTCompute {
  public:
    explicit IFFTCompute(uint64_t size) : size_(size) {}
    virtual ~IFFTCompute() = default;
    IFFTCompute(const IFFTCompute&) = delete;
    IFFTCompute& operator=(const IFFTCompute&) = delete;

    virtual void forward(msm::ComplexVector& out, const msm::Vector<double>& in) = 0;
    virtual void inverse(msm::Vector<double>& out, const msm::ComplexVector& in) = 0;
    virtual void allocate() = 0;
    virtual void release() = 0;

    uint64_t size() const { return size_; }

  protected:
    uint64_t size_;
};
