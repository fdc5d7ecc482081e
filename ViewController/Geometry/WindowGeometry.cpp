#include "ViewController/Geometry/WindowGeometry.h"

#include <algorithm>

namespace ombrel::ui::geometry {

namespace {

// The margins of the areas: 10 at each window edge and 10 between the two areas.
constexpr double kEdgeMargin = 10;
constexpr double kMainOnlyExtra = 2 * kEdgeMargin;
constexpr double kBothAreasExtra = 3 * kEdgeMargin;
constexpr double kNarrowestWithSide = 900;
constexpr double kWidestWithSide = 1600;
constexpr double kMainOnlyWidth = 320;
constexpr double kShortest = 700;
constexpr double kTallest = 1000;
// What a conference as the main screen may grow by beyond its own width.
constexpr double kConferenceGrowth = 520;

// The left edge moves by the difference, computed in single precision as the
// window's own arithmetic does.
double shiftedX(double x, double from, double to) {
    return x + static_cast<double>(static_cast<float>(from) - static_cast<float>(to));
}

}  // namespace

WindowFrame frameForMainScreen(const Rect& window, double mainAreaWidth, double screenWidth) {
    const double width = screenWidth + kMainOnlyExtra;
    return WindowFrame{
        Rect{shiftedX(window.x, mainAreaWidth, screenWidth), window.y, width, window.height},
        Size{width, kShortest}, Size{width, kTallest}};
}

WindowFrame frameWithSide(const Rect& window, double mainAreaWidth,
                          std::optional<double> sideWidth) {
    const double width =
        std::max(sideWidth.value_or(0) + mainAreaWidth + kBothAreasExtra, kNarrowestWithSide);
    return WindowFrame{
        Rect{shiftedX(window.x, window.width, width), window.y, width, window.height},
        Size{kNarrowestWithSide, kShortest}, Size{kWidestWithSide, kTallest}};
}

WindowFrame frameWithoutSide(const Rect& window, double mainAreaWidth) {
    // The left edge moves as for the main area and its margins, and the width is
    // always the main-only width.
    const double width = mainAreaWidth + kMainOnlyExtra;
    return WindowFrame{
        Rect{shiftedX(window.x, window.width, width), window.y, kMainOnlyWidth, window.height},
        Size{kMainOnlyWidth, kShortest}, Size{kMainOnlyWidth, kTallest}};
}

double maximumWidthForMainConference(double conferenceWidth) {
    return conferenceWidth + kConferenceGrowth;
}

AreaFrames areaFrames(Size content, double mainAreaWidth, bool mainSpansWindow) {
    if (mainSpansWindow) {
        return AreaFrames{
            Rect{kEdgeMargin, 0, std::max(0.0, content.width - kMainOnlyExtra), content.height},
            Rect{kEdgeMargin, 0, 0, content.height}};
    }
    const double mainX = std::max(kEdgeMargin, content.width - kEdgeMargin - mainAreaWidth);
    const double sideWidth = std::max(0.0, mainX - 2 * kEdgeMargin);
    return AreaFrames{Rect{mainX, 0, mainAreaWidth, content.height},
                      Rect{kEdgeMargin, 0, sideWidth, content.height}};
}

}  // namespace ombrel::ui::geometry
