#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

// The base of the import screens' stand-ins, which the import hub holds: a screen of
// the side area that knows the hub it was opened from.
class ImportScreenPlaceholder : public PlaceholderScreen {
  public:
    using PlaceholderScreen::PlaceholderScreen;

    void setBaseViewController(std::weak_ptr<BaseViewController> hub) { hub_ = std::move(hub); }
    std::shared_ptr<BaseViewController> baseViewController() const { return hub_.lock(); }

  private:
    std::weak_ptr<BaseViewController> hub_;
};
