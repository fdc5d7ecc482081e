#pragma once

namespace msm {

// One entry of a speaker layout.
struct PolarCoordinates {
    double azimuth = 0.0;  // degrees, in [-180, 180]
    double distance = 0.0;
};

}  // namespace msm
