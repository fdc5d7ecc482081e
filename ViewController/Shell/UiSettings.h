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
    // A popup over a screen fades in and out over this long.
    std::chrono::milliseconds popupFade{250};
    // The progress HUD fades in and out over this long, and stays this long between.
    std::chrono::milliseconds hudFade{250};
    std::chrono::milliseconds hudDisplay{2500};
    // The contextual panel rises from under its bar, and sinks again, over this long.
    std::chrono::milliseconds contextualPanelSlide{250};
    // A text field's error bubble fades in over this long.
    std::chrono::milliseconds errorBubbleFade{300};
    // A newly selected tab's view slides in over this long.
    std::chrono::milliseconds tabSlide{250};
    // The main window takes a new frame over this long.
    std::chrono::milliseconds windowFrameAnimation{300};
    // A screen of the main window fades in or out over this long.
    std::chrono::milliseconds screenFade{200};
    // An instruction overlay fades in and out, and blurs what it covers, over this long.
    std::chrono::milliseconds instructionFade{250};
    // A list of search results under a field fades in or out over this long.
    std::chrono::milliseconds searchResultsFade{200};
    // A row of a table or an outline fades in or out, or slides to its new place,
    // over this long.
    std::chrono::milliseconds rowAnimation{250};
    // X11 tells no start or end of a live resize: a resize begins with the first
    // resize event and ends when none has come for this long. Not scaled.
    std::chrono::milliseconds liveResizeSettle{300};

    static const UiSettings& current();
    static void setCurrent(const UiSettings& settings);
};

}  // namespace ombrel::ui
