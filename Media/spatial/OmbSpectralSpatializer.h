/*
 * Holds the buffers and cached filters of a frequency-domain renderer as members, so that
 * successive hops reuse them.
 */
#pragma once

#include "Media/spatial/Spatializer.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "Media/spatial/SpectralFrame.h"
#include "Media/spatial/SpectralSpeakerPair.h"

#include <memory>

namespace ombrel {

// Renders the channel in the frequency domain with the engine's ear model.
class OmbSpectralSpatializer final : public Spatializer {
  public:
    explicit OmbSpectralSpatializer(BinauralContextHolder* holder);
    ~OmbSpectralSpatializer() override;

  protected:
    void renderHop() override;
    void advance() override;

  private:
    // Lies outside [-pi, pi], so an azimuth within that range differs from it and the first hop
    // computes the filters.
    static constexpr double kUnsetAzimuth = 4.141592653589793;  // pi + 1

    // Declared ahead of the transform and the buffers because their initialisers read it.
    const msm::SpectralBinauralContext* context_;
    msm::SpectralFrame frameTransform_;
    msm::ComplexVector spectrum_;
    msm::Spectrum attenuated_;
    msm::ComplexVector distanceGains_;
    msm::ComplexVector rightFilter_;
    msm::ComplexVector leftFilter_;
    msm::Spectrum right_;
    msm::Spectrum left_;
    // Negative, so the first distance beyond a non-negative minimum triggers the computation.
    double gainsDistance_ = -1.0;
    double filtersAzimuth_ = kUnsetAzimuth;
    std::unique_ptr<msm::SpectralSpeakerPair> pair_;  // loudspeaker mode only
};

}  // namespace ombrel
