#pragma once

#include "Media/spatial/SampleSpatializerImpl.h"
#include "Media/spatial/TemporalBinauralContext.h"
#include "Media/spatial/Vector.h"

#include <cstdint>
#include <memory>

namespace msm {

class TemporalSpeaker;

// Renders in the time domain: each source is cut into consecutive frames of N
// samples, scaled by one broadband gain for distance and air, and given to the
// ears with one broadband gain each, or panned between a pair of loudspeakers.
class TemporalSampleSpatializerImpl final : public SampleSpatializerImpl {
  public:
    class TemporalSource final : public Source {
      public:
        explicit TemporalSource(const TemporalBinauralContext* context);

        std::unique_ptr<Source> clone() const override;

        // Copies the first N queued samples and applies the distance law.
        const Vector<double>& attenuatedFrame();
        // outputA for the right ear, outputB for the left.
        void scaleForEars();
        const Vector<double>& outputA() const { return outputA_; }
        const Vector<double>& outputB() const { return outputB_; }

      private:
        TemporalSource(const TemporalSource& other) = default;

        static constexpr double kUnsetAzimuth = 7.283185307179586;

        const TemporalBinauralContext* temporalContext_;
        Vector<double> frame_;
        double cachedDistance_ = -1.0;
        double distanceGain_ = 0.0;
        double cachedAzimuth_ = kUnsetAzimuth;
        double gainA_ = 1.0;
        double gainB_ = 1.0;
        Vector<double> outputA_;
        Vector<double> outputB_;
    };

    static constexpr double kTemperature = 20.0;
    static constexpr double kPressure = 1.0;
    static constexpr double kHumidity = 50.0;

    TemporalSampleSpatializerImpl(uint64_t blockSize, uint64_t fftSize, double sampleRate);
    TemporalSampleSpatializerImpl(const TemporalSampleSpatializerImpl& other) = default;

    void process() override;
    // Rendering one source alone is a spectral feature.
    void processSource(uint64_t id) override;
    void flushSpeakers() override;
    std::unique_ptr<Source> newSource(const BinauralContext* context) override;
    std::unique_ptr<SpeakerPair> newSpeakerPair(Speaker* first, Speaker* second) override;
    std::unique_ptr<Speaker> newSpeaker(const BinauralContext* context, double azimuth,
                                        double distance) override;

    uint64_t iterations() const { return iterations_; }
    const TemporalBinauralContext& temporalContext() const;

  private:
    TemporalSpeaker& temporalSpeaker(size_t index) const;
    void renderSource(TemporalSource& source);

    uint64_t iterations_ = 1;
};

}  // namespace msm
