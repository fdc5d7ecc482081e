/*
 * Turns the spectra sent to one speaker into queued samples, one frame per cycle. The accumulate
 * calls add into one shared spectrum, flush inverts that sum once and hands it to the queue, and
 * clear empties it for the next cycle. The order matters, since flush itself resets neither the
 * sum nor the content flag.
 */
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
    // A frame shorter than a block is made up with silence: N = 256 and a block of 1024 push 768
    // samples. The test also keeps the unsigned subtraction from wrapping.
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
    // std::complex<double> is laid out as two doubles; plain arrays let the
    // compiler vectorise the loop.
    auto* sum = reinterpret_cast<double*>(accumulator_.data());
    const auto* x = reinterpret_cast<const double*>(spectrum.data());
    const auto* f = reinterpret_cast<const double*>(filter.data());
    const uint64_t n = 2 * accumulator_.size();
    for (uint64_t i = 0; i < n; i += 2) {
        sum[i] += x[i] * f[i] - x[i + 1] * f[i + 1];
        sum[i + 1] += x[i] * f[i + 1] + x[i + 1] * f[i];
    }
    hasContent_ = true;
}

void SpectralSpeaker::flush() {
    const uint64_t n = spectralContext_->fftSize();
    // A cycle without spectra skips the inverse transform and only pads the queue.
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
