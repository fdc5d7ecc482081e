/*
 * Renders test signals through a SampleSpatializer offline, so that whole ear signals can be
 * compared. The tone and noise generators supply inputs, render feeds them through block by block,
 * and rms measures a chosen span of the result. renderOne does this for a single source with a
 * spatializer built for that call, so no filter or buffer state passes from one call to the next.
 */
#pragma once

#include "Media/spatial/SampleSpatializer.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace spatial_test {

struct Ears {
    std::vector<double> left;
    std::vector<double> right;
};

struct Placement {
    double azimuth;  // radians
    double distance;
};

// Drives a spatializer the way the mixer does: one block per source, process,
// one block per ear, for as many blocks as the first input holds.
inline Ears render(SampleSpatializer& spatializer, uint64_t block,
                   const std::vector<std::vector<double>>& inputs,
                   const std::vector<Placement>& placements, const std::vector<uint64_t>& ids) {
    // At least one input is needed, and the others must be no shorter than the first, whose length
    // sets the number of blocks. Samples after the last whole block are dropped: 1000 samples with
    // a block of 480 give 960 per ear.
    Ears ears;
    const size_t length = inputs.front().size();
    msm::Vector<double> in(block), left(block), right(block);
    for (size_t at = 0; at + block <= length; at += block) {
        for (size_t s = 0; s < ids.size(); ++s) {
            for (uint64_t i = 0; i < block; ++i) {
                in[i] = inputs[s][at + i];
            }
            spatializer.pushSamples(ids[s], in, placements[s].azimuth, placements[s].distance);
        }
        spatializer.process();
        // Cleared so that a read which leaves its block untouched gives silence, not the previous
        // block again.
        left.fill(0.0);
        right.fill(0.0);
        spatializer.readSpeakerOutput(0, left);
        spatializer.readSpeakerOutput(1, right);
        ears.left.insert(ears.left.end(), left.begin(), left.end());
        ears.right.insert(ears.right.end(), right.begin(), right.end());
    }
    return ears;
}

inline Ears renderOne(uint64_t block, int32_t kind, const std::vector<double>& input,
                      double azimuth, double distance, double rate = 48000.0) {
    SampleSpatializer spatializer(block, kind, 1024, rate);
    const uint64_t id = spatializer.addSource();
    return render(spatializer, block, {input}, {{azimuth, distance}}, {id});
}

inline std::vector<double> tone(double frequency, size_t length, double rate = 48000.0,
                                double amplitude = 0.5) {
    std::vector<double> x(length);
    for (size_t i = 0; i < length; ++i) {
        x[i] = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate);
    }
    return x;
}

inline std::vector<double> noise(size_t length, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-0.5, 0.5);
    std::vector<double> x(length);
    for (auto& v : x) {
        v = uniform(generator);
    }
    return x;
}

// Covers the half-open span [from, to), which must end within x and hold at least one sample; an
// empty one divides zero by zero.
inline double rms(const std::vector<double>& x, size_t from, size_t to) {
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += x[i] * x[i];
    }
    return std::sqrt(sum / static_cast<double>(to - from));
}

}  // namespace spatial_test
