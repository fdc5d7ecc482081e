/*
 * Each hop transforms the oldest N queued samples, attenuates the spectrum by distance, shapes it
 * for each ear and adds the result to two speakers, directly for binaural output or through the
 * speaker pair for loudspeakers. Distance gains and ear filters persist between hops and are
 * recomputed only when the distance or azimuth changes. The speakers collect what renderHop() adds
 * until advance() flushes and then clears them.
 */
#include "Media/spatial/OmbSpectralSpatializer.h"

#include "Media/spatial/SpectralSpeaker.h"

#include <stdexcept>

namespace ombrel {

namespace {

// A holder of another kind, or of none, is a programming error.
const msm::SpectralBinauralContext* contextOf(const BinauralContextHolder* holder) {
    // A null holder, a null context and a context of another type all come out as null here, so
    // one test covers them.
    const auto* context =
        holder ? dynamic_cast<const msm::SpectralBinauralContext*>(holder->context()) : nullptr;
    if (context == nullptr) {
        throw std::invalid_argument(
            "OmbSpectralSpatializer needs a holder with a SpectralBinauralContext");
    }
    return context;
}

}  // namespace

OmbSpectralSpatializer::OmbSpectralSpatializer(BinauralContextHolder* holder)
    : Spatializer(holder),
      context_(contextOf(holder)),
      frameTransform_(context_),
      spectrum_(context_->binCount()),
      attenuated_(context_->binCount()),
      distanceGains_(context_->binCount()),
      rightFilter_(context_->binCount()),
      leftFilter_(context_->binCount()),
      right_(context_->binCount()),
      left_(context_->binCount()) {
    // The factory reads context_, which is set only after the base constructor has finished, so
    // the speakers are built here. The pair below takes their addresses and must come after them.
    buildSpeakers([this](double azimuth, double distance) {
        return std::make_unique<msm::SpectralSpeaker>(context_, azimuth, distance);
    });
    if (!binaural_) {
        pair_ = std::make_unique<msm::SpectralSpeakerPair>(context_, speakers_[0].get(),
                                                           speakers_[1].get());
        pair_->prepare();
    }
}

OmbSpectralSpatializer::~OmbSpectralSpatializer() = default;

void OmbSpectralSpatializer::renderHop() {
    const uint64_t n = context_->fftSize();
    if (input_.fill() < n) {
        return;
    }
    const double d = distance();
    // Distance 0 adds nothing to the speakers, yet the hop is still consumed below so that the
    // queue keeps moving.
    if (d != 0.0) {
        frameTransform_.forward(input_.samples(), spectrum_);
        if (d > context_->minimumDistance()) {
            if (d != gainsDistance_) {
                msm::distanceGains(*context_, d, distanceGains_);
                gainsDistance_ = d;
            }
            attenuated_ = spectrum_ * distanceGains_;
        } else {
            attenuated_ = spectrum_;
        }
        // The comparison is exact, so even a tiny change of azimuth rebuilds both filters.
        if (azimuth_ != filtersAzimuth_) {
            msm::earFilters(*context_, azimuth_, rightFilter_, leftFilter_);
            filtersAzimuth_ = azimuth_;
        }
        right_ = attenuated_ * rightFilter_;
        left_ = attenuated_ * leftFilter_;
        auto& first = static_cast<msm::SpectralSpeaker&>(*speakers_[0]);
        auto& second = static_cast<msm::SpectralSpeaker&>(*speakers_[1]);
        if (binaural_) {
            first.accumulate(left_);
            second.accumulate(right_);
        } else {
            pair_->apply(right_, left_);
            second.accumulate(pair_->secondFeed());
            first.accumulate(pair_->firstFeed());
        }
    }
    // Only the hop is removed; the rest of the frame stays queued and opens the next one.
    input_.consume(context_->hop);
}

void OmbSpectralSpatializer::advance() {
    for (auto& speaker : speakers_) {
        auto& spectral = static_cast<msm::SpectralSpeaker&>(*speaker);
        spectral.flush();
        spectral.clear();
    }
}

}  // namespace ombrel
