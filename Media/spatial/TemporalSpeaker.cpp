/*
 * Adds up the frames of a cycle and queues the sum, or pads the queue if none came. The caller
 * runs accumulate, then flush, then clear, as flush does not reset the sum.
 */
#include "Media/spatial/TemporalSpeaker.h"

#include <algorithm>

namespace msm {

TemporalSpeaker::TemporalSpeaker(const TemporalBinauralContext* context, double azimuth,
                                 double distance)
    : Speaker(context, azimuth, distance),
      queue_(2 * context->fftSize()),
      accumulator_(context->fftSize()) {
    const uint64_t n = context->fftSize();
    if (n < context->blockSize()) {
        queue_.pushReadySilence(context->blockSize() - n);
    }
}

std::unique_ptr<Speaker> TemporalSpeaker::clone() const {
    return std::unique_ptr<Speaker>(new TemporalSpeaker(*this));
}

void TemporalSpeaker::accumulate(const Vector<double>& frame) {
    // Samples beyond the shorter of the two lengths are ignored.
    const uint64_t n = std::min(frame.size(), accumulator_.size());
    for (uint64_t i = 0; i < n; ++i) {
        accumulator_[i] += frame[i];
    }
    hasContent_ = true;
}

void TemporalSpeaker::flush() {
    const uint64_t n = accumulator_.size();
    if (hasContent_) {
        // The hop equals the length, since these frames are consecutive and not windowed for
        // overlap.
        queue_.addFrame(accumulator_.data(), n, n);
    } else {
        queue_.padTo(std::max(n, context_->blockSize()));
    }
}

void TemporalSpeaker::clear() {
    accumulator_.fill(0.0);
    hasContent_ = false;
}

}  // namespace msm
