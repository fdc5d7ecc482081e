#pragma once

#include "Media/spatial/IFFTCompute.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "Media/spatial/Vector.h"

#include <memory>

namespace msm {

// The windowed transform between a time frame of N samples and its spectrum.
// The window is centred on sample 0 (the halves are swapped) so that filtering
// a bin shifts the frame around its middle rather than its start.
class SpectralFrame {
  public:
    explicit SpectralFrame(const SpectralBinauralContext* context);
    SpectralFrame(const SpectralFrame& other);
    SpectralFrame& operator=(const SpectralFrame& other);

    void rebind(const SpectralBinauralContext* context);

    // PFFFT for every size it takes, Ooura's transform for the smaller ones.
    static std::unique_ptr<IFFTCompute> makeTransform(uint64_t size);

    // Windows, rotates and transforms the first N samples.
    void forward(const double* samples, ComplexVector& out);
    void forward(const Vector<double>& samples, ComplexVector& out);
    // Transforms back, scales by 2/N and rotates back.
    void inverse(const ComplexVector& spectrum, Vector<double>& out);

  private:
    void windowAndTransform(const double* samples, uint64_t count, ComplexVector& out);

    const SpectralBinauralContext* context_;
    Vector<double> frame_;
    std::unique_ptr<IFFTCompute> transform_;
};

}  // namespace msm
