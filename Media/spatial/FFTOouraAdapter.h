#pragma once

#include "Media/spatial/IFFTCompute.h"
#include "Media/spatial/OouraPacking.h"

#include <cstdint>

// Ooura's real DFT as the WebRTC library ships it (libtgowt), in single
// precision. It takes every power-of-two size from 4 to 8192; the engine uses
// it for the frames below 32 samples, which PFFFT cannot transform.
class FFTOouraAdapter final : public IFFTCompute {
  public:
    explicit FFTOouraAdapter(uint64_t size);
    ~FFTOouraAdapter() override;

    void forward(msm::ComplexVector& out, const msm::Vector<double>& in) override;
    void inverse(msm::Vector<double>& out, const msm::ComplexVector& in) override;
    void allocate() override;
    void release() override;

  private:
    msm::ooura::WorkAreas areas_;
};
