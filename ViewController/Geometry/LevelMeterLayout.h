#pragma once

#include "ViewController/Geometry/Rect.h"

#include <cstddef>
#include <vector>

// The level meter's drawing rules in the meter's own space: y runs along the meter
// from its top edge (vertical) or from its left edge (horizontal), x across it. The
// widget maps that space onto itself: as it is when vertical, transposed when not.
namespace ombrel::ui::geometry {

// What the meter shows, apart from colours: bands are named by their index.
struct LevelMeterInput {
    std::size_t numLights = 0;  // 0: the continuous bar
    double level = 0;
    double peakLevel = 0;
    bool variableLightIntensity = true;
    std::vector<double> bandMaxValues;  // ascending
    std::size_t numColorThresholds = 0;
};

struct MeterLight {
    Rect rect;
    double intensity = 0;  // 0 unlit, 1 fully lit, between: partly transparent
    std::size_t band = 0;
};

struct MeterBarSegment {
    Rect rect;
    std::size_t band = 0;
};

// The meter rectangle R for a widget of `bounds`: the bounds when vertical, and
// (0, 0, height, width) when horizontal, its width across the meter.
Rect meterRect(Size bounds, bool vertical);

// The light that the peak keeps lit, or -1 for none.
long peakLight(std::size_t numLights, double peakLevel);

// The lights in drawing order, light 0 first (farthest from the start edge).
std::vector<MeterLight> meterLights(const Rect& meter, const LevelMeterInput& input);

// The filled parts of the continuous bar, from the start edge on.
std::vector<MeterBarSegment> meterBar(const Rect& meter, const LevelMeterInput& input);

}  // namespace ombrel::ui::geometry
