#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace ombrel::test {

// The power of one frequency in a block of samples (the Goertzel filter), scaled so
// that a full-scale sine at that frequency gives about 0.25 whatever the length.
inline double goertzelPower(std::span<const std::int16_t> samples, double frequencyHz,
                            double sampleRate) {
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequencyHz / sampleRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (std::int16_t s : samples) {
        double current = s / 32768.0 + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    double power = previous * previous + beforePrevious * beforePrevious -
                   coefficient * previous * beforePrevious;
    double n = static_cast<double>(samples.size());
    return power / (n * n);
}

inline double energy(std::span<const std::int16_t> samples) {
    double sum = 0.0;
    for (std::int16_t s : samples) {
        sum += double(s) * double(s);
    }
    return samples.empty() ? 0.0 : sum / double(samples.size());
}

// The two channels of interleaved stereo samples, from frame `fromFrame` on.
struct StereoChannels {
    std::vector<std::int16_t> left;
    std::vector<std::int16_t> right;
};
inline StereoChannels splitStereo(std::span<const std::int16_t> interleaved,
                                  std::size_t fromFrame = 0) {
    StereoChannels channels;
    for (std::size_t i = 2 * fromFrame; i + 1 < interleaved.size(); i += 2) {
        channels.left.push_back(interleaved[i]);
        channels.right.push_back(interleaved[i + 1]);
    }
    return channels;
}

// The lag of `late` behind `early`, in samples, within +-`reach`, refined by a parabola
// through the correlation around its peak.
inline double lagOf(const std::vector<std::int16_t>& early, const std::vector<std::int16_t>& late,
                    int reach) {
    auto correlation = [&](int lag) {
        double sum = 0;
        for (std::size_t i = std::size_t(reach); i + std::size_t(reach) < early.size(); ++i) {
            sum += double(early[i]) * double(late[std::size_t(int(i) + lag)]);
        }
        return sum;
    };
    int best = -reach + 1;
    for (int lag = -reach + 1; lag < reach; ++lag) {
        if (correlation(lag) > correlation(best)) {
            best = lag;
        }
    }
    double c0 = correlation(best - 1), c1 = correlation(best), c2 = correlation(best + 1);
    return best + 0.5 * (c0 - c2) / (c0 - 2.0 * c1 + c2);
}

}  // namespace ombrel::test
