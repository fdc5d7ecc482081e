/*
 * Lays out a level meter as separate lights or as one continuous bar, and gives each piece the
 * index of its colour band. Both forms measure along the height of the meter rectangle, whichever
 * way the widget lies, and take levels as fractions of the full scale.
 */
#include "ViewController/Geometry/LevelMeterLayout.h"

#include <algorithm>

namespace ombrel::ui::geometry {
namespace {

// Lights are five units long at a pitch of four, so neighbours overlap by one unit,
// and stay one unit inside both long edges.
constexpr double kLightPitch = 4;
constexpr double kLightLength = 5;
constexpr double kLightInset = 1;

// The smaller of the two counts, so that indexing the bounds stays in range.
std::size_t usedBands(const LevelMeterInput& input) {
    return std::min(input.numColorThresholds, input.bandMaxValues.size());
}

}  // namespace

Rect meterRect(Size bounds, bool vertical) {
    if (vertical) {
        return Rect{0, 0, bounds.width, bounds.height};
    }
    return Rect{0, 0, bounds.height, bounds.width};
}

long peakLight(std::size_t numLights, double peakLevel) {
    if (peakLevel <= 0 || numLights == 0) {
        return -1;
    }
    // Truncation finds the light whose range holds the peak: 0.55 of 10 lights gives 5, which
    // covers 0.5 to 0.6. A peak of 1 would give 10 and is held at 9.
    auto light = static_cast<long>(static_cast<double>(numLights) * peakLevel);
    return std::min(light, static_cast<long>(numLights) - 1);
}

std::vector<MeterLight> meterLights(const Rect& meter, const LevelMeterInput& input) {
    std::vector<MeterLight> lights;
    const std::size_t n = input.numLights;
    if (n == 0) {
        return lights;
    }
    lights.reserve(n);
    const long peak = peakLight(n, input.peakLevel);
    const std::size_t bands = usedBands(input);
    double lightMin = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double lightMax = static_cast<double>(i + 1) / static_cast<double>(n);
        MeterLight light;
        if (static_cast<long>(i) == peak) {
            light.intensity = 1;
        } else {
            // With 10 lights and a level of 0.25, lights 0 and 1 get 1, light 2 about 0.5 and the
            // rest 0.
            light.intensity =
                std::clamp((input.level - lightMin) / (lightMax - lightMin), 0.0, 1.0);
            if (!input.variableLightIntensity && light.intensity > 0) {
                light.intensity = 1;
            }
        }
        // A light whose top equals a band's bound still takes that band.
        for (std::size_t j = 0; j + 1 < bands; ++j) {
            // The last band's bound is not tested, so lights above it keep that band; without
            // bands the index stays 0.
            if (lightMax > input.bandMaxValues[j]) {
                light.band = j + 1;
            }
        }
        // Light 0 has the largest y: of 10 lights it starts at 37 and light 9 at 1. The meter's
        // height is not used.
        light.rect = Rect{kLightInset, kLightPitch * static_cast<double>(n - i) - 3,
                          meter.width - 2 * kLightInset, kLightLength};
        lights.push_back(light);
        lightMin = lightMax;
    }
    return lights;
}

std::vector<MeterBarSegment> meterBar(const Rect& meter, const LevelMeterInput& input) {
    std::vector<MeterBarSegment> segments;
    const std::size_t bands = usedBands(input);
    double top = 0;
    for (std::size_t j = 0; j < bands; ++j) {
        double bound = input.bandMaxValues[j];
        // With bounds 0.6, 0.8 and 1, a level of 0.7 and a height of 100, band 0 fills 0 to 60 and
        // band 1 fills 60 to 70, where the loop stops. A level above the last bound fills no
        // further than that bound.
        double value = std::min(bound, input.level);
        segments.push_back(MeterBarSegment{
            Rect{0, top * meter.height, meter.width, (value - top) * meter.height}, j});
        if (input.level < bound) {
            break;
        }
        top = value;
    }
    return segments;
}

}  // namespace ombrel::ui::geometry
