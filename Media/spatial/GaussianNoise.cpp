/*
 * Sums uniform values from the C library's one global generator, so draws and seeding here also
 * affect other users of rand().
 */
#include "Media/spatial/GaussianNoise.h"

#include <cstdlib>
#include <ctime>

namespace msm {

namespace {
constexpr int kTerms = 60;
constexpr double kUniformScale = 1.0 / 2147483648.0;  // 2^-31: rand() into [0, 1)
constexpr double kDeviationOfSum = 2.23606797749979;  // sqrt(60 / 12)
}  // namespace

double gaussianNoise(double sigma) {
    double sum = 0.0;
    for (int i = 0; i < kTerms; ++i) {
        sum += std::rand() * kUniformScale;
    }
    // Sixty uniforms have mean 30 and variance 60 / 12 = 5: a sum of 30 gives 0, and no result
    // exceeds about 13.4 sigma.
    return (sum - kTerms / 2.0) * sigma / kDeviationOfSum;
}

void gaussianNoise(Vector<double>& out) {
    for (auto& value : out) {
        value = gaussianNoise(1.0);
    }
}

void seedNoise() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

}  // namespace msm
