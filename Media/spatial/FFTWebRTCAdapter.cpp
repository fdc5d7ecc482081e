/*
 * Copies samples and bins through one single-precision work array, which both directions
 * overwrite, so a result must be taken out before the next call.
 */
#include "Media/spatial/FFTWebRTCAdapter.h"

using namespace msm;

FFTWebRTCAdapter::FFTWebRTCAdapter(uint64_t size) : IFFTCompute(size) {
    ooura::checkSize(size);
    // forward() and inverse() write straight into the work array, so it must exist before either
    // runs.
    FFTWebRTCAdapter::allocate();
}

FFTWebRTCAdapter::~FFTWebRTCAdapter() = default;

void FFTWebRTCAdapter::allocate() {
    areas_.allocate(size_);
}

void FFTWebRTCAdapter::release() {
    areas_.release();
}

void FFTWebRTCAdapter::forward(ComplexVector& out, const Vector<double>& in) {
    ooura::loadSamples(in, size_, areas_.work.get());
    ooura::unpackSpectrum(areas_.work.get(), size_, out);
}

void FFTWebRTCAdapter::inverse(Vector<double>& out, const ComplexVector& in) {
    ooura::packSpectrum(in, size_, areas_.work.get());
    ooura::storeSamples(areas_.work.get(), size_, out);
}
