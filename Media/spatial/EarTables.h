#pragma once

#include <array>
#include <cstddef>

namespace msm {

inline constexpr size_t kEarTablePoints = 101;

// K(f): the interaural time difference is K(f) * (head radius / speed of sound) * sin(azimuth).
extern const std::array<double, kEarTablePoints> kInterauralTimeFactor;
// L(f) in dB: the interaural level difference is L(f) * sin(azimuth).
extern const std::array<double, kEarTablePoints> kInterauralLevelDifference;

}  // namespace msm
