#pragma once

#include "platform/di/Container.h"

#include <chrono>
#include <string>

// The addresses and intervals of the home screen, each with the value the screen is
// meant to have; tests shorten the intervals.
struct HomeSettings {
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    std::string helpPage = "https://www.ombrel.com/product/help";
    std::string feedbackSite = "https://feedback.ombrel.com";
    // Moving the pointer from one favourite to the next within this keeps the
    // favourites picker open.
    std::chrono::milliseconds favoritesHideDelay{200};
    // How long a picked presence row stays selected.
    std::chrono::milliseconds presenceDeselectDelay{1000};
};
