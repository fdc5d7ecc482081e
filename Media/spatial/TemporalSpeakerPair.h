#pragma once

#include "Media/spatial/Speaker.h"
#include "Media/spatial/SpeakerPair.h"
#include "Media/spatial/Vector.h"

#include <memory>

namespace msm {

// Two-dimensional vector-base amplitude panning between two loudspeakers: the
// inverse of the matrix of the two speakers' direction vectors.
class TemporalSpeakerPair final : public SpeakerPair {
  public:
    static constexpr double kSingularDeterminant = 1e-11;
    static constexpr uint64_t kTraceIndex = 1024;

    TemporalSpeakerPair(Speaker* first, Speaker* second, uint64_t frameSize);

    std::unique_ptr<SpeakerPair> clone() const override;
    void prepare() override;

    struct Gains {
        double second;
        double first;
    };
    // Panning gains for a direction in radians.
    Gains gains(double azimuth) const;
    // outputA = second speaker's gain x frame, outputB = first speaker's.
    void apply(const Vector<double>& frame, double azimuth);
    const Vector<double>& outputA() const { return outputA_; }
    const Vector<double>& outputB() const { return outputB_; }

    // Mixes two frames through the matrix and traces one sample of each.
    void transform(const Vector<double>& xL, const Vector<double>& xR, Vector<double>& outL,
                   Vector<double>& outR) const;

    double m_r11 = 0.0;
    double m_r12 = 0.0;
    double m_r21 = 0.0;
    double m_r22 = 0.0;

  private:
    TemporalSpeakerPair(const TemporalSpeakerPair& other) = default;

    Vector<double> outputA_;
    Vector<double> outputB_;
};

}  // namespace msm
