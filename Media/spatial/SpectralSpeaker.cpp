#include "Media/spatial/SpectralSpeaker.h"

#include <algorithm>

namespace msm {

SpectralSpeaker::SpectralSpeaker(const SpectralBinauralContext* context, double azimuth,
                                 double distance)
    : Speaker(context, azimuth, distance),
      spectralContext_(context),
      accumulator_(context->binCount()),
      frameTransform_(context),
      queue_(2 * context->fftSize()),
      frame_(context->fftSize()) {
    const uint64_t n = context->fftSize();
    if (n < context->blockSize()) {
        queue_.pushReadySilence(context->blockSize() - n);
    }
}

std::unique_ptr<Speaker> SpectralSpeaker::clone() const {
    return std::unique_ptr<Speaker>(new SpectralSpeaker(*this));
}

void SpectralSpeaker::accumulate(const ComplexVector& spectrum) {
    auto* sum = accumulator_.data();
    const auto* add = spectrum.data();
    for (uint64_t i = 0; i < accumulator_.size(); ++i) {
        sum[i] += add[i];
    }
    hasContent_ = true;
}

void SpectralSpeaker::accumulateProduct(const ComplexVector& spectrum,
                                        const ComplexVector& filter) {
    auto* sum = accumulator_.data();
    const auto* x = spectrum.data();
    const auto* f = filter.data();
    for (uint64_t i = 0; i < accumulator_.size(); ++i) {
        sum[i] += Mul::apply(x[i], f[i]);
    }
    hasContent_ = true;
}

void SpectralSpeaker::flush() {
    const uint64_t n = spectralContext_->fftSize();
    if (hasContent_) {
        frameTransform_.inverse(accumulator_, frame_);
        queue_.addFrame(frame_.data(), n, spectralContext_->hop);
    } else {
        queue_.padTo(std::max(n, spectralContext_->blockSize()));
    }
}

void SpectralSpeaker::clear() {
    accumulator_.fill({0.0, 0.0});
    hasContent_ = false;
}

}  // namespace msm
