#pragma once

#include <cstdint>
#include <numbers>

namespace ombrel {

// One of the mixer's eight places for a remote voice: the voice-engine channel it
// plays, where it stands and how far its gain pushes it. Touched only under the
// mixer's mutex.
class Source {
  public:
    // A source that was never placed stands to the right, far away.
    static constexpr double kDefaultAzimuth = std::numbers::pi / 2.0;
    static constexpr double kUnplacedPosition = 100.0;
    static constexpr float kDefaultGain = 1.0f;

    Source(std::int64_t id, int kind);

    // Back to a free source; the id and the kind stay.
    void reset();
    void setPosition(double azimuth, double position);
    void setGain(float gain);
    void assign(int channel);

    std::int64_t id() const { return id_; }
    int channel() const { return channel_; }
    bool active() const { return active_; }
    double azimuth() const { return azimuth_; }
    double position() const { return position_; }
    float gain() const { return gain_; }
    // The distance handed to the spatializer: the kind's curve of the normalised
    // position, times the gain. Cached until the position or the gain changes.
    double distance();

    // The curve alone, without gain and cache.
    static double curve(int kind, double position);

  private:
    std::int64_t id_;
    int kind_;
    int channel_ = -1;
    bool active_ = false;
    double azimuth_ = kDefaultAzimuth;
    double position_ = kUnplacedPosition;
    float gain_ = kDefaultGain;
    bool dirty_ = true;
    double distance_ = kUnplacedPosition;
};

}  // namespace ombrel
