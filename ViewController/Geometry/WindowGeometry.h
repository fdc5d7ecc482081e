#pragma once

#include "ViewController/Geometry/Rect.h"

#include <optional>

// The frame rules of the main window: the main area at the right shows one main
// screen, the side area at its left at most one side screen, and the window is sized
// for what it shows. Frames are the window's (x, y, width, height); only x and the
// width change, so the right edge stays where it is.
namespace ombrel::ui::geometry {

struct WindowFrame {
    Rect frame;
    Size minimumSize;
    Size maximumSize;

    bool operator==(const WindowFrame&) const = default;
};

// A main screen `screenWidth` wide pushed into a main area `mainAreaWidth` wide.
WindowFrame frameForMainScreen(const Rect& window, double mainAreaWidth, double screenWidth);
// The window with the side area shown, for a side view `sideWidth` wide (none: 0).
WindowFrame frameWithSide(const Rect& window, double mainAreaWidth,
                          std::optional<double> sideWidth);
// The window without the side area.
WindowFrame frameWithoutSide(const Rect& window, double mainAreaWidth);
// The widest the window may be while a conference `conferenceWidth` wide is the
// main screen.
double maximumWidthForMainConference(double conferenceWidth);

// Where the two areas sit in a content view of `content` size, with the main area
// `mainAreaWidth` wide at the right; a conference as the main screen spreads the
// main area over the whole width, 10 points in from both edges. Top-down.
struct AreaFrames {
    Rect mainArea;
    Rect sideArea;
};
AreaFrames areaFrames(Size content, double mainAreaWidth, bool mainSpansWindow);

}  // namespace ombrel::ui::geometry
