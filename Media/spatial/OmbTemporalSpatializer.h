/*
 * Keeps the frame buffers and the last computed gains of a time-domain renderer between hops.
 */
#pragma once

#include "Media/spatial/Spatializer.h"
#include "Media/spatial/TemporalBinauralContext.h"
#include "Media/spatial/TemporalSpeakerPair.h"

#include <memory>

namespace ombrel {

// Renders the channel in the time domain with broadband gains.
class OmbTemporalSpatializer final : public Spatializer {
  public:
    explicit OmbTemporalSpatializer(BinauralContextHolder* holder);
    ~OmbTemporalSpatializer() override;

  protected:
    void renderHop() override;
    void advance() override;

  private:
    // No azimuth within a single turn in degrees or radians equals 361, so the first binaural hop
    // computes the ear gains.
    static constexpr double kUnsetAzimuth = 361.0;

    // Must stay ahead of the vectors, whose sizes are read from it during construction.
    const msm::TemporalBinauralContext* context_;
    msm::Vector<double> frame_;
    double gainDistance_ = -1.0;
    double distanceGain_ = 0.0;
    double gainsAzimuth_ = kUnsetAzimuth;
    msm::EarGains earGains_{1.0, 1.0};
    msm::Vector<double> right_;
    msm::Vector<double> left_;
    std::unique_ptr<msm::TemporalSpeakerPair> pair_;  // loudspeaker mode only
};

}  // namespace ombrel
