/*
 * Turns a voice's position into a distance through a curve chosen by kind, scaled by gain. Setters
 * only mark the cached value dirty; distance() recomputes it when next asked.
 */
#include "Media/engine/Source.h"

namespace ombrel {
namespace {

constexpr double kUnplacedDistance = 100.0;
// The room's far wall: beyond it a voice comes no further.
constexpr double kFarthestDistance = 15.0;
constexpr double kNearestDistance = 0.75;

}  // namespace

Source::Source(std::int64_t id, int kind) : id_(id), kind_(kind) {}

void Source::reset() {
    channel_ = -1;
    active_ = false;
    azimuth_ = kDefaultAzimuth;
    position_ = kUnplacedPosition;
    gain_ = kDefaultGain;
    dirty_ = true;
    distance_ = kUnplacedDistance;
}

void Source::setPosition(double azimuth, double position) {
    azimuth_ = azimuth;
    position_ = position;
    dirty_ = true;
}

void Source::setGain(float gain) {
    gain_ = gain;
    dirty_ = true;
}

// Leaves dirty_ alone, since the channel has no part in the distance.
void Source::assign(int channel) {
    active_ = true;
    channel_ = channel;
}

double Source::curve(int kind, double p) {
    // Tested first, because the curves would otherwise treat the marker 100 as a real position: 15
    // for kinds 0 and 1, 300 for kinds 2 and 3.
    if (p == kUnplacedPosition) {
        return kUnplacedDistance;
    }
    if (kind == 0 || kind == 1) {
        double v = 0.0;
        if (p < 0.25) {
            v = kNearestDistance;
        } else if (p > 0.75) {
            // Close to the edge of the room a voice moves away quickly.
            v = 372.0 * p + (133.0 * p * p * p - 360.0 * p * p);
            v = v - 131.0;
        } else {
            v = 3.0 * p;
        }
        // Position 0.5 gives 1.5 and position 1 gives 372 + 133 - 360 - 131 = 14; 1.1 would give
        // about 19.6 and is cut to 15. The gain is applied later, so a gain of 2 can still take 14
        // to 28.
        return v > kFarthestDistance ? kFarthestDistance : v;
    }
    if (kind == 2 || kind == 3) {
        return 3.0 * p;
    }
    return kUnplacedDistance;
}

double Source::distance() {
    if (!dirty_) {
        return distance_;
    }
    distance_ = static_cast<double>(gain_) * curve(kind_, position_);
    dirty_ = false;
    return distance_;
}

}  // namespace ombrel
