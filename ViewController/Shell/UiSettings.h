#pragma once

#include <chrono>

namespace ombrel::ui {

// The intervals of the shared controls, each a setting with its default value. The
// UI tests shorten them and scale every animation to nothing. Main thread only.
struct UiSettings {
    // Multiplies the duration of every animation and of the delays inside one;
    // 0 ends them at once.
    double animationDurationScale = 1.0;
    // The activity indicator shows its next frame after this long.
    std::chrono::milliseconds activityIndicatorStep{80};
    // A tab-bar button's border grows to its new width over this long.
    std::chrono::milliseconds tabBarBorderAnimation{400};
    // The border of a button in progress grows over this long.
    std::chrono::milliseconds inProgressBorderAnimation{1000};
    // A pressed tab-bar button flashes white and, this long after, clears again.
    std::chrono::milliseconds pressFlashReturnDelay{100};

    static const UiSettings& current();
    static void setCurrent(const UiSettings& settings);
};

}  // namespace ombrel::ui
