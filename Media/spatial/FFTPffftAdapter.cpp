/*
 * Converts between the engine's double vectors and PFFFT's packed floats around each transform.
 * allocate creates the setup and three buffers that both directions reuse, so calls on one object
 * must not overlap, and after release it has to run again before a transform.
 */
#include "Media/spatial/FFTPffftAdapter.h"

#include "Media/spatial/OouraPacking.h"

#include <stdexcept>
#include <string>
#include <third_party/pffft/src/pffft.h>

using namespace msm;

namespace {

// PFFFT's inverse returns N times the signal; the engine's contract is the
// unscaled real inverse of Ooura's kind, N/2 times the signal.
constexpr float kInverseScale = 0.5f;

}  // namespace

// Memory from pffft_aligned_malloc has to go back through its own free function, as delete[] does
// not match it.
void FFTPffftAdapter::AlignedFree::operator()(float* p) const {
    pffft_aligned_free(p);
}

void FFTPffftAdapter::SetupDeleter::operator()(PFFFT_Setup* setup) const {
    pffft_destroy_setup(setup);
}

bool FFTPffftAdapter::supports(uint64_t size) {
    // A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is 64, so 96
    // is refused.
    const bool powerOfTwo = size != 0 && (size & (size - 1)) == 0;
    return powerOfTwo && size >= kMinimumSize && size <= ooura::kMaximumSize;
}

FFTPffftAdapter::FFTPffftAdapter(uint64_t size) : IFFTCompute(size) {
    if (!supports(size)) {
        throw std::invalid_argument("PFFFT needs a power of two from 32 to 8192, not " +
                                    std::to_string(size));
    }
    FFTPffftAdapter::allocate();
}

FFTPffftAdapter::~FFTPffftAdapter() = default;

void FFTPffftAdapter::allocate() {
    // PFFFT's SIMD code needs aligned buffers, which plain new[] does not promise.
    auto floats = [this] {
        return Floats(static_cast<float*>(pffft_aligned_malloc(size_ * sizeof(float))));
    };
    setup_.reset(pffft_new_setup(static_cast<int>(size_), PFFFT_REAL));
    time_ = floats();
    frequency_ = floats();
    work_ = floats();
    // PFFFT reports failure with null pointers. Whatever was obtained before the throw stays with
    // the smart pointers, which free it.
    if (!setup_ || !time_ || !frequency_ || !work_) {
        throw std::bad_alloc();
    }
}

void FFTPffftAdapter::release() {
    setup_.reset();
    time_.reset();
    frequency_.reset();
    work_.reset();
}

void FFTPffftAdapter::forward(ComplexVector& out, const Vector<double>& in) {
    ooura::loadSamples(in, size_, time_.get());
    // The ordered variant puts the bins in ascending frequency; the plain one leaves them in an
    // internal order that the loop below could not read.
    pffft_transform_ordered(setup_.get(), time_.get(), frequency_.get(), work_.get(),
                            PFFFT_FORWARD);
    const float* packed = frequency_.get();
    auto* bins = out.data();
    bins[0] = {0.0, 0.0};  // DC is discarded
    // The bins at 0 and N/2 of a real signal have no imaginary part, so PFFFT packs their real
    // parts into the first two floats. out is not resized and needs room for N/2 + 1 bins.
    bins[size_ / 2] = {static_cast<double>(packed[1]), 0.0};
    for (uint64_t k = 1; k < size_ / 2; ++k) {
        bins[k] = {static_cast<double>(packed[2 * k]), static_cast<double>(packed[2 * k + 1])};
    }
}

void FFTPffftAdapter::inverse(Vector<double>& out, const ComplexVector& in) {
    float* packed = frequency_.get();
    const auto* bins = in.data();
    // Imaginary parts of the first and last bin are dropped. Unlike in forward, the DC value is
    // passed through.
    packed[0] = static_cast<float>(bins[0].real());
    packed[1] = static_cast<float>(bins[size_ / 2].real());
    for (uint64_t k = 1; k < size_ / 2; ++k) {
        packed[2 * k] = static_cast<float>(bins[k].real());
        packed[2 * k + 1] = static_cast<float>(bins[k].imag());
    }
    pffft_transform_ordered(setup_.get(), packed, time_.get(), work_.get(), PFFFT_BACKWARD);
    const float* samples = time_.get();
    // A shorter output receives the first samples alone; a longer one keeps its old values past N.
    const uint64_t count = out.size() < size_ ? out.size() : size_;
    for (uint64_t i = 0; i < count; ++i) {
        out[i] = static_cast<double>(samples[i] * kInverseScale);
    }
}
