#pragma once

#include "Media/spatial/BinauralContextHolder.h"
#include "Media/spatial/MediaProcess.h"
#include "Media/spatial/PolarCoordinates.h"
#include "Media/spatial/SampleQueue.h"
#include "Media/spatial/Speaker.h"
#include "Media/spatial/Vector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace ombrel {

// Spatializes one received voice channel inside the voice engine, rewriting
// its playout frame with the two ears (or a pair of loudspeakers).
class Spatializer : public MediaProcess {
  public:
    ~Spatializer() override;

    void process(int channel, ProcessingType type, int16_t* samples, size_t samplesPerChannel,
                 int samplingFrequency, bool isStereo) override;

    // azimuth in radians, position normalised (0 next to the listener, about 1 at
    // the edge of the room).
    void setPosition(double azimuth, double position);
    // A factor on the distance.
    void setGain(float gain);
    double distance();

    void processBlock(int16_t* samples, size_t samplesPerChannel, bool isStereo);

    bool binaural() const { return binaural_; }
    const std::vector<msm::PolarCoordinates>& layout() const { return layout_; }
    std::array<uint64_t, 2> speakerOrder() const { return order_; }
    double azimuth() const { return azimuth_; }

  protected:
    static constexpr double kMaximumDistance = 15.0;
    static const std::vector<msm::PolarCoordinates> kLoudspeakerLayout;

    explicit Spatializer(BinauralContextHolder* holder);

    virtual void renderHop() = 0;
    virtual void advance() = 0;

    // Builds the two speakers for the layout: a pair of loudspeakers in
    // ascending azimuth, or two ears. make(azimuth, distance) creates one.
    template <typename Make>
    void buildSpeakers(Make make);

    BinauralContextHolder* holder_;  // not owned
    std::vector<msm::PolarCoordinates> layout_;
    std::vector<std::unique_ptr<msm::Speaker>> speakers_;
    std::array<uint64_t, 2> order_{0, 1};  // left output, right output
    bool binaural_ = true;
    msm::SampleQueue input_;
    double azimuth_ = 0.0;
    msm::Vector<double> block_;
    msm::Vector<double> left_;
    msm::Vector<double> right_;
    double position_ = 1.0;
    double cachedDistance_ = 1.0;
    float gain_ = 1.0f;
    bool dirty_ = true;
};

template <typename Make>
void Spatializer::buildSpeakers(Make make) {
    if (layout_.size() == 2) {
        binaural_ = false;
        const bool swapped = layout_[1].azimuth < layout_[0].azimuth;
        const auto& low = swapped ? layout_[1] : layout_[0];
        const auto& high = swapped ? layout_[0] : layout_[1];
        speakers_.push_back(make(low.azimuth, low.distance));
        speakers_.push_back(make(high.azimuth, high.distance));
        // Left plays the speaker of the second entry, right that of the first.
        order_ = {swapped ? 0u : 1u, swapped ? 1u : 0u};
    } else {
        binaural_ = true;
        speakers_.push_back(make(0.0, 0.0));
        speakers_.push_back(make(0.0, 0.0));
        order_ = {0, 1};
    }
}

}  // namespace ombrel
