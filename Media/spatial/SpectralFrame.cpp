/*
 * Converts between time frames and spectra with one scratch frame and one transform per object.
 * Both directions overwrite the scratch frame, so an object holds no signal between calls but
 * cannot serve two calls at once. The window is applied only on the way in; inverse leaves
 * overlapping frames to be summed by its user.
 */
#include "Media/spatial/SpectralFrame.h"

#include "Media/spatial/FFTOouraAdapter.h"
#include "Media/spatial/FFTPffftAdapter.h"

#include <algorithm>

namespace msm {

namespace {

// For the even sizes used by a transform this is its own inverse, so the same call rotates a frame
// and restores it.
void swapHalves(double* frame, uint64_t n) {
    std::swap_ranges(frame, frame + n / 2, frame + n / 2);
}

}  // namespace

SpectralFrame::SpectralFrame(const SpectralBinauralContext* context) {
    rebind(context);
}

// Copies only the binding to the context; the new object gets its own scratch frame and transform.
SpectralFrame::SpectralFrame(const SpectralFrame& other) {
    rebind(other.context_);
}

SpectralFrame& SpectralFrame::operator=(const SpectralFrame& other) {
    if (this != &other) {
        rebind(other.context_);
    }
    return *this;
}

std::unique_ptr<IFFTCompute> SpectralFrame::makeTransform(uint64_t size) {
    if (FFTPffftAdapter::supports(size)) {
        return std::make_unique<FFTPffftAdapter>(size);
    }
    return std::make_unique<FFTOouraAdapter>(size);
}

void SpectralFrame::rebind(const SpectralBinauralContext* context) {
    context_ = context;
    frame_ = Vector<double>(context->fftSize());
    transform_ = makeTransform(context->fftSize());
}

// Reads a full N samples, so the caller must have that many; the Vector overload accepts fewer.
void SpectralFrame::forward(const double* samples, ComplexVector& out) {
    windowAndTransform(samples, frame_.size(), out);
}

void SpectralFrame::forward(const Vector<double>& samples, ComplexVector& out) {
    windowAndTransform(samples.data(), std::min(samples.size(), frame_.size()), out);
}

void SpectralFrame::windowAndTransform(const double* samples, uint64_t count, ComplexVector& out) {
    const uint64_t n = frame_.size();
    const double* window = context_->window.data();
    for (uint64_t i = 0; i < count; ++i) {
        frame_[i] = samples[i] * window[i];
    }
    // A short input is padded with zeros, which also clears what the previous call left in the
    // scratch frame.
    std::fill(frame_.data() + count, frame_.data() + n, 0.0);
    swapHalves(frame_.data(), n);
    transform_->forward(out, frame_);
}

void SpectralFrame::inverse(const ComplexVector& spectrum, Vector<double>& out) {
    const uint64_t n = frame_.size();
    transform_->inverse(frame_, spectrum);
    // The same factor serves whichever transform was chosen, so both must return frames at the
    // same scale.
    const double scale = 2.0 / static_cast<double>(n);
    for (uint64_t i = 0; i < n; ++i) {
        frame_[i] *= scale;
    }
    swapHalves(frame_.data(), n);
    std::copy_n(frame_.data(), std::min(n, out.size()), out.data());
}

}  // namespace msm
