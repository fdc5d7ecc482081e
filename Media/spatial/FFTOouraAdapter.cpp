/*
 * Passes each transform through one single-precision work buffer: load or pack the input, run the
 * library in place, then copy the result out. Both directions share that buffer and the tables, so
 * one object cannot run two transforms at the same time.
 */
#include "Media/spatial/FFTOouraAdapter.h"

#include <common_audio/third_party/ooura/fft_size_256/fft4g.h>
#include <cstddef>  // the package header uses size_t without including it

using namespace msm;

FFTOouraAdapter::FFTOouraAdapter(uint64_t size) : IFFTCompute(size) {
    ooura::checkSize(size);
    FFTOouraAdapter::allocate();
}

FFTOouraAdapter::~FFTOouraAdapter() = default;

void FFTOouraAdapter::allocate() {
    areas_.allocate(size_);
}

// After this, allocate has to run before the next transform.
void FFTOouraAdapter::release() {
    areas_.release();
}

void FFTOouraAdapter::forward(ComplexVector& out, const Vector<double>& in) {
    ooura::loadSamples(in, size_, areas_.work.get());
    // The second argument sets the direction, 1 for forward and -1 for inverse. The call
    // overwrites the work buffer, so the caller's input stays intact.
    webrtc::WebRtc_rdft(size_, 1, areas_.work.get(), areas_.bitReversal.get(),
                        areas_.twiddle.get());
    ooura::unpackSpectrum(areas_.work.get(), size_, out);
}

void FFTOouraAdapter::inverse(Vector<double>& out, const ComplexVector& in) {
    ooura::packSpectrum(in, size_, areas_.work.get());
    webrtc::WebRtc_rdft(size_, -1, areas_.work.get(), areas_.bitReversal.get(),
                        areas_.twiddle.get());
    ooura::storeSamples(areas_.work.get(), size_, out);
}
