#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

namespace Ui {
class SchedulingViewController;
}

// The scheduling form of the side area, until it is built.
class SchedulingViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    SchedulingViewController();
    ~SchedulingViewController() override;

  private:
    std::unique_ptr<Ui::SchedulingViewController> ui_;
};
