#pragma once

#include "Media/spatial/Vector.h"

namespace msm {

// Approximately Gaussian noise from the C library's generator: the sum of 60
// uniform values, centred and scaled to the wanted deviation.
double gaussianNoise(double sigma);
// Fills the vector with unit-variance values.
void gaussianNoise(Vector<double>& out);
// Seeds the C library's generator from the current time.
void seedNoise();

}  // namespace msm
