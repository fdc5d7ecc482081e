/*
 * Sizes the waiting popup's root and finds the place of the contextual panel by climbing from the
 * nearest candidate to the first one high enough for the content.
 */
#include "ViewController/Geometry/PopupGeometry.h"

namespace ombrel::ui::geometry {

Size popupWaitingRootSize(Size waitingView) {
    return Size{waitingView.width + 2 * kPopupWaitingMargin,
                waitingView.height + 2 * kPopupWaitingMargin};
}

std::optional<ContextualPlacement> contextualPanelPlacement(double contentHeight,
                                                            const std::vector<Rect>& candidates) {
    auto heightOf = [&](int index) {
        return index < static_cast<int>(candidates.size())
                   ? candidates[static_cast<std::size_t>(index)].height
                   : 0.0;
    };
    int host = 0;
    std::optional<int> child;
    int climbs = 0;
    // With content 100 high and candidates 20, 30 and 200 high, two climbs end at host 2 and child
    // 1; the panel then slides from y = -100 to 30 - 5 = 25.
    while (contentHeight > heightOf(host) && climbs < kContextualClimbBudget) {
        child = host;
        ++host;
        ++climbs;
    }
    // Using up the budget counts as failure, so the host index is 4 at most. The second test also
    // keeps an empty list from being indexed below.
    if (climbs == kContextualClimbBudget || host >= static_cast<int>(candidates.size())) {
        return std::nullopt;
    }
    const Rect& hostFrame = candidates[static_cast<std::size_t>(host)];
    ContextualPlacement placement;
    placement.host = host;
    placement.child = child;
    placement.frame = Rect{hostFrame.x - kContextualOverhang, 0,
                           hostFrame.width + 2 * kContextualOverhang, contentHeight};
    placement.start = Point{placement.frame.x, -contentHeight};
    const double childHeight = child ? candidates[static_cast<std::size_t>(*child)].height : 0;
    placement.end = Point{placement.frame.x, childHeight - kContextualOverhang};
    return placement;
}

}  // namespace ombrel::ui::geometry
