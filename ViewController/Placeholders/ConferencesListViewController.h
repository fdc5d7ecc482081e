#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

namespace Ui {
class ConferencesListViewController;
}

// The conference list inside the home screen, until it is built.
class ConferencesListViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    ConferencesListViewController();
    ~ConferencesListViewController() override;

  private:
    std::unique_ptr<Ui::ConferencesListViewController> ui_;
};
