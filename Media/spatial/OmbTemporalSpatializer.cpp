/*
 * Each hop copies N queued samples, scales them by one distance gain and adds them to two
 * speakers. Binaural output uses one gain per ear, while loudspeaker output leaves the azimuth to
 * the speaker pair. The last distance and azimuth are remembered so that their gains are
 * recomputed only on change, and advance() flushes and clears the speakers afterwards.
 */
#include "Media/spatial/OmbTemporalSpatializer.h"

#include "Media/spatial/TemporalSpeaker.h"

#include <algorithm>
#include <stdexcept>

namespace ombrel {

namespace {

// A holder of another kind, or of none, is a programming error.
const msm::TemporalBinauralContext* contextOf(const BinauralContextHolder* holder) {
    const auto* context =
        holder ? dynamic_cast<const msm::TemporalBinauralContext*>(holder->context()) : nullptr;
    if (context == nullptr) {
        throw std::invalid_argument(
            "OmbTemporalSpatializer needs a holder with a TemporalBinauralContext");
    }
    return context;
}

}  // namespace

// The base comes first, then context_, whose FFT size sets the length of the three buffers;
// contextOf() throws before any buffer is made if the holder does not fit.
OmbTemporalSpatializer::OmbTemporalSpatializer(BinauralContextHolder* holder)
    : Spatializer(holder),
      context_(contextOf(holder)),
      frame_(context_->fftSize()),
      right_(context_->fftSize()),
      left_(context_->fftSize()) {
    buildSpeakers([this](double azimuth, double distance) {
        return std::make_unique<msm::TemporalSpeaker>(context_, azimuth, distance);
    });
    if (!binaural_) {
        // The pair receives plain speaker addresses, so both speakers must already be built and
        // must outlast it.
        pair_ = std::make_unique<msm::TemporalSpeakerPair>(speakers_[0].get(), speakers_[1].get(),
                                                           context_->fftSize());
        pair_->prepare();
    }
}

OmbTemporalSpatializer::~OmbTemporalSpatializer() = default;

void OmbTemporalSpatializer::renderHop() {
    const uint64_t n = context_->fftSize();
    if (input_.fill() < n) {
        return;
    }
    // The distance gain is applied in place and the queue gives read-only access, so the frame is
    // copied first.
    std::copy_n(input_.samples(), n, frame_.data());
    const double d = distance();
    // At or below the minimum distance, including 0, the frame keeps its full level.
    if (d > context_->minimumDistance()) {
        if (d != gainDistance_) {
            distanceGain_ = msm::distanceGain(*context_, d);
            gainDistance_ = d;
        }
        for (auto& sample : frame_) {
            sample *= distanceGain_;
        }
    }
    auto& first = static_cast<msm::TemporalSpeaker&>(*speakers_[0]);
    auto& second = static_cast<msm::TemporalSpeaker&>(*speakers_[1]);
    if (binaural_) {
        if (azimuth_ != gainsAzimuth_) {
            earGains_ = msm::earGains(*context_, azimuth_);
            gainsAzimuth_ = azimuth_;
        }
        for (uint64_t i = 0; i < n; ++i) {
            right_[i] = earGains_.right * frame_[i];
            left_[i] = earGains_.left * frame_[i];
        }
        // Speaker 0 takes the left ear and speaker 1 the right.
        second.accumulate(right_);
        first.accumulate(left_);
    } else {
        pair_->apply(frame_, azimuth_);
        second.accumulate(pair_->outputA());
        first.accumulate(pair_->outputB());
    }
    // The whole frame goes, so successive frames do not overlap.
    input_.consume(n);
}

void OmbTemporalSpatializer::advance() {
    for (auto& speaker : speakers_) {
        auto& temporal = static_cast<msm::TemporalSpeaker&>(*speaker);
        temporal.flush();
        temporal.clear();
    }
}

}  // namespace ombrel
