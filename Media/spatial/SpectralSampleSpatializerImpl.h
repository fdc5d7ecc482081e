#pragma once

#include "Media/spatial/SampleSpatializerImpl.h"
#include "Media/spatial/SpectralBinauralContext.h"
#include "Media/spatial/SpectralFrame.h"
#include "Media/spatial/Vector.h"

#include <cstdint>
#include <memory>

namespace msm {

class SpectralSpeaker;

// Renders in the frequency domain: each source is cut into Hann-windowed frames
// of N samples at a hop of N/2, attenuated per bin by distance and air, filtered
// with the ear filters of its azimuth and summed into the speakers' spectra.
class SpectralSampleSpatializerImpl final : public SampleSpatializerImpl {
  public:
    class SpectralSource final : public Source {
      public:
        explicit SpectralSource(const SpectralBinauralContext* context);

        std::unique_ptr<Source> clone() const override;

        // Transforms the first N queued samples and applies the distance law.
        const Spectrum& attenuatedFrame();
        // Ear filters of the azimuth (made again only when it changed) applied
        // to the attenuated frame: outputA for the right ear, outputB the left.
        void filterForEars();
        const Spectrum& outputA() const { return outputA_; }
        const Spectrum& outputB() const { return outputB_; }

        // The binaural path in one pass: the frame's spectrum times the ear
        // filters with the distance gains folded in, added to the two ears.
        void renderToEars(SpectralSpeaker& left, SpectralSpeaker& right);

      private:
        SpectralSource(const SpectralSource& other) = default;

        void updateEarFilters();
        void updateDistanceGains();

        const SpectralBinauralContext* spectralContext_;
        SpectralFrame frameTransform_;
        ComplexVector spectrum_;
        Spectrum attenuated_;
        double cachedDistance_ = -1.0;
        ComplexVector distanceGains_;
        double cachedAzimuth_ = kUnsetAzimuth;
        ComplexVector filterA_;
        ComplexVector filterB_;
        Spectrum outputA_;
        Spectrum outputB_;
        // Ear filters times distance gains, for the position they were made for.
        double earDistance_ = -1.0;
        double earAzimuth_ = kUnsetAzimuth;
        Spectrum rightEar_;
        Spectrum leftEar_;

        // Outside [-pi, pi), so the first frame always makes its filters.
        static constexpr double kUnsetAzimuth = 7.283185307179586;
    };

    static constexpr double kTemperature = 20.0;  // degrees Celsius
    static constexpr double kPressure = 1.0;      // atmospheres
    static constexpr double kHumidity = 50.0;     // per cent

    SpectralSampleSpatializerImpl(uint64_t blockSize, uint64_t fftSize, uint64_t hop,
                                  double sampleRate);
    SpectralSampleSpatializerImpl(const SpectralSampleSpatializerImpl& other) = default;

    void process() override;
    void processSource(uint64_t id) override;
    void flushSpeakers() override;
    std::unique_ptr<Source> newSource(const BinauralContext* context) override;
    std::unique_ptr<SpeakerPair> newSpeakerPair(Speaker* first, Speaker* second) override;
    std::unique_ptr<Speaker> newSpeaker(const BinauralContext* context, double azimuth,
                                        double distance) override;

    uint64_t iterations() const { return iterations_; }
    uint64_t framesRendered() const { return framesRendered_; }
    bool renderedFrames() const { return framesRendered_ != 0; }

  private:
    const SpectralBinauralContext& spectralContext() const;
    SpectralSpeaker& spectralSpeaker(size_t index) const;
    void renderSource(SpectralSource& source);
    void renderToPair(SpectralSource& source, const Spectrum& frame);
    void renderAll();

    uint64_t iterations_ = 1;
    uint64_t framesRendered_ = 0;
};

}  // namespace msm
