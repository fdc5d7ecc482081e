#pragma once

#include "Media/spatial/IFFTCompute.h"
#include "Media/spatial/OouraPacking.h"

#include <cstdint>

// Ooura's real DFT as the WebRTC library ships it (libtgowt), in single
// precision: it was the fastest of the packaged real FFTs that accept every
// power-of-two size the engine allows (see bench/Media/spatial).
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
