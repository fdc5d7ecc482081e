#pragma once

#include "Media/spatial/Speaker.h"
#include "Media/spatial/SpeakerQueue.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "Media/spatial/SpectralFrame.h"

#include <cstdint>
#include <memory>

namespace msm {

// Sums the spectra given to it in a cycle, turns the sum back into samples and
// overlap-adds them into its output queue.
class SpectralSpeaker final : public Speaker {
  public:
    SpectralSpeaker(const SpectralBinauralContext* context, double azimuth, double distance);

    std::unique_ptr<Speaker> clone() const override;
    bool canRead(uint64_t n) const override { return queue_.canRead(n); }
    void readOutput(Vector<double>& out) override { queue_.read(out.data(), out.size()); }
    void readFloatOutput(float* out, uint64_t count) override { queue_.read(out, count); }

    void accumulate(const ComplexVector& spectrum);
    // accumulate(spectrum x filter) without the intermediate product.
    void accumulateProduct(const ComplexVector& spectrum, const ComplexVector& filter);
    void flush();
    void clear();

    const SpeakerQueue& queue() const { return queue_; }

  private:
    SpectralSpeaker(const SpectralSpeaker& other) = default;

    const SpectralBinauralContext* spectralContext_;
    ComplexVector accumulator_;
    SpectralFrame frameTransform_;
    SpeakerQueue queue_;
    Vector<double> frame_;
    bool hasContent_ = false;
};

}  // namespace msm
