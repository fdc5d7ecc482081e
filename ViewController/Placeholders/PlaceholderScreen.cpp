#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <algorithm>

namespace {
// As tall as the shortest main window.
constexpr int kHeight = 700;
}  // namespace

PlaceholderScreen::PlaceholderScreen(int width) {
    resize(width, kHeight);
}

int PlaceholderScreen::callCount(const std::string& name) const {
    // Compares whole entries: "mute:YES" is not counted under "mute".
    return static_cast<int>(std::count(calls_.begin(), calls_.end(), name));
}

void PlaceholderScreen::setBaseViewDelegate(std::weak_ptr<BaseViewDelegate> delegate) {
    baseViewDelegate_ = std::move(delegate);
}

void PlaceholderScreen::viewDidAppear() {
    record("viewDidAppear");
}

void PlaceholderScreen::hidePopup() {
    record("hidePopup");
    BaseViewController::hidePopup();
}

void PlaceholderScreen::unload() {
    record("unload");
    BaseViewController::unload();
}
