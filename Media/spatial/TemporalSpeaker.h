#pragma once

#include "Media/spatial/Speaker.h"
#include "Media/spatial/SpeakerQueue.h"
#include "Media/spatial/TemporalBinauralContext.h"

#include <cstdint>
#include <memory>

namespace msm {

// Sums the frames given to it in a cycle and appends the sum to its queue.
class TemporalSpeaker final : public Speaker {
  public:
    TemporalSpeaker(const TemporalBinauralContext* context, double azimuth, double distance);

    std::unique_ptr<Speaker> clone() const override;
    bool canRead(uint64_t n) const override { return queue_.canRead(n); }
    void readOutput(Vector<double>& out) override { queue_.read(out.data(), out.size()); }
    void readFloatOutput(float* out, uint64_t count) override { queue_.read(out, count); }

    void accumulate(const Vector<double>& frame);
    void flush();
    void clear();

  private:
    TemporalSpeaker(const TemporalSpeaker& other) = default;

    SpeakerQueue queue_;
    Vector<double> accumulator_;
    bool hasContent_ = false;
};

}  // namespace msm
