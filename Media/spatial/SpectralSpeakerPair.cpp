/*
 * Inverts the speakers' ear filter matrix bin by bin and uses it to turn a source's ear spectra
 * into two feeds. prepare must run before apply, which reads the gains it stores, and again if a
 * speaker's azimuth changes. Each apply overwrites the feeds, so they must be used before the next
 * source.
 */
#include "Media/spatial/SpectralSpeakerPair.h"

#include <complex>

namespace msm {

SpectralSpeakerPair::SpectralSpeakerPair(const SpectralBinauralContext* context, Speaker* first,
                                         Speaker* second)
    : SpeakerPair(first, second),
      context_(context),
      secondFeed_(context->binCount()),
      firstFeed_(context->binCount()) {}

std::unique_ptr<SpeakerPair> SpectralSpeakerPair::clone() const {
    return std::unique_ptr<SpeakerPair>(new SpectralSpeakerPair(*this));
}

void SpectralSpeakerPair::prepare() {
    const uint64_t bins = context_->binCount();
    p_ = ComplexVector(bins);
    q_ = ComplexVector(bins);
    r_ = ComplexVector(bins);
    s_ = ComplexVector(bins);
    // A2, B2 into P, Q and A1, B1 into R, S, then inverted in place.
    earFilters(*context_, second_->azimuth() * kRadiansPerDegree, p_, q_);
    earFilters(*context_, first_->azimuth() * kRadiansPerDegree, r_, s_);
    // Keeps the constant component out of both feeds. The loop must start at 1, because a zero
    // determinant here would choose the pass-through gains.
    p_[0] = q_[0] = r_[0] = s_[0] = {0.0, 0.0};
    for (uint64_t k = 1; k < bins; ++k) {
        // Copied first, because the results overwrite the same four vectors.
        const auto a2 = p_[k], b2 = q_[k], a1 = r_[k], b1 = s_[k];
        const auto d = a2 * b1 - a1 * b2;
        if (std::abs(d) > kSingularDeterminant) {
            p_[k] = b1 / d;
            s_[k] = a2 / d;
            q_[k] = -b2 / d;
            r_[k] = -a1 / d;
        } else {
            // A nearly singular bin sends A to the second speaker and B to the first unchanged.
            p_[k] = 1.0;
            q_[k] = 0.0;
            r_[k] = 0.0;
            s_[k] = 1.0;
        }
    }
}

void SpectralSpeakerPair::apply(const ComplexVector& outputA, const ComplexVector& outputB) {
    for (uint64_t k = 0; k < secondFeed_.size(); ++k) {
        secondFeed_[k] = Mul::apply(outputA[k], p_[k]) + Mul::apply(outputB[k], r_[k]);
        firstFeed_[k] = Mul::apply(outputA[k], q_[k]) + Mul::apply(outputB[k], s_[k]);
    }
}

}  // namespace msm
