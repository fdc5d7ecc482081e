#pragma once

#include "ViewController/Geometry/Rect.h"

#include <optional>
#include <vector>

// The arithmetic of the popups over a screen and of the contextual panel, bottom-up.
namespace ombrel::ui::geometry {

// The waiting popup's root frames its waiting panel with 5 units on every side.
inline constexpr double kPopupWaitingMargin = 5;
Size popupWaitingRootSize(Size waitingView);

// The contextual panel climbs at most this many ancestors from the button's superview.
inline constexpr int kContextualClimbBudget = 5;
// It overhangs its host by this much on both sides and stops this far below the top of
// the bar that holds the button.
inline constexpr double kContextualOverhang = 5;

// Where a contextual panel of `contentHeight` goes. `candidates` are the frames of the
// button's superview and its next ancestors, nearest first, each in its own parent's
// coordinates; an ancestor that does not exist is left out (it counts as height 0).
struct ContextualPlacement {
    int host = 0;              // index into the candidates
    std::optional<int> child;  // the last candidate climbed from, when there was a climb
    Rect frame;                // in the host's coordinates, at its starting place
    Point start;               // the origin it slides from: just below the host's bottom edge
    Point end;                 // the origin it rises to
};
std::optional<ContextualPlacement> contextualPanelPlacement(double contentHeight,
                                                            const std::vector<Rect>& candidates);

}  // namespace ombrel::ui::geometry
