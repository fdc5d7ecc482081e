#pragma once

#include "Media/spatial/Speaker.h"
#include "Media/spatial/SpeakerPair.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "Media/spatial/Vector.h"

#include <memory>

namespace msm {

// Per-bin gains that make two loudspeakers reproduce at the listener's ears
// what a source would produce from its own direction: the inverse of the 2x2
// matrix of the speakers' own ear filters.
class SpectralSpeakerPair final : public SpeakerPair {
  public:
    static constexpr double kSingularDeterminant = 1e-11;

    SpectralSpeakerPair(const SpectralBinauralContext* context, Speaker* first, Speaker* second);

    std::unique_ptr<SpeakerPair> clone() const override;
    void prepare() override;

    // From the right-ear (A) and left-ear (B) spectra of a source to the feeds
    // of the two speakers.
    void apply(const ComplexVector& outputA, const ComplexVector& outputB);
    const Spectrum& secondFeed() const { return secondFeed_; }
    const Spectrum& firstFeed() const { return firstFeed_; }

    const ComplexVector& p() const { return p_; }
    const ComplexVector& q() const { return q_; }
    const ComplexVector& r() const { return r_; }
    const ComplexVector& s() const { return s_; }

  private:
    SpectralSpeakerPair(const SpectralSpeakerPair& other) = default;

    const SpectralBinauralContext* context_;
    ComplexVector p_, q_, r_, s_;
    Spectrum secondFeed_;
    Spectrum firstFeed_;
};

}  // namespace msm
