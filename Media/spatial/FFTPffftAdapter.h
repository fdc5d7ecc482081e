#pragma once

#include "Media/spatial/IFFTCompute.h"

#include <cstdint>
#include <memory>

struct PFFFT_Setup;

// PFFFT as the WebRTC library ships it (libtgowt): single precision with SIMD,
// the fastest of the packaged real FFTs (see bench/Media/spatial). Its real
// transforms need N to be a multiple of 32, so the engine takes it for every
// size from 32 on and Ooura's for the smaller ones.
class FFTPffftAdapter final : public IFFTCompute {
  public:
    static constexpr uint64_t kMinimumSize = 32;

    static bool supports(uint64_t size);

    explicit FFTPffftAdapter(uint64_t size);
    ~FFTPffftAdapter() override;

    void forward(msm::ComplexVector& out, const msm::Vector<double>& in) override;
    void inverse(msm::Vector<double>& out, const msm::ComplexVector& in) override;
    void allocate() override;
    void release() override;

  private:
    struct AlignedFree {
        void operator()(float* p) const;
    };
    struct SetupDeleter {
        void operator()(PFFFT_Setup* setup) const;
    };
    using Floats = std::unique_ptr<float[], AlignedFree>;

    std::unique_ptr<PFFFT_Setup, SetupDeleter> setup_;
    Floats time_;       // N samples
    Floats frequency_;  // N packed values
    Floats work_;       // N, the transform's scratch
};
