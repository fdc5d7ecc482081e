#pragma once

#include "Media/spatial/IFFTCompute.h"
#include "Media/spatial/OouraPacking.h"

#include <cstdint>

// Work areas shaped for the WebRTC library's single-precision real FFT. Its
// forward and inverse only repack between the engine's bins and the packed
// layout; they transform nothing. No path of the client creates it.
class FFTWebRTCAdapter final : public IFFTCompute {
  public:
    explicit FFTWebRTCAdapter(uint64_t size);
    ~FFTWebRTCAdapter() override;

    void forward(msm::ComplexVector& out, const msm::Vector<double>& in) override;
    void inverse(msm::Vector<double>& out, const msm::ComplexVector& in) override;
    void allocate() override;
    void release() override;

  private:
    msm::ooura::WorkAreas areas_;
};
