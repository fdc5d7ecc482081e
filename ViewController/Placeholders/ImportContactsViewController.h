#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

namespace Ui {
class ImportContactsViewController;
}

// The import screen of the side area, until it is built.
class ImportContactsViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    ImportContactsViewController();
    ~ImportContactsViewController() override;

  private:
    std::unique_ptr<Ui::ImportContactsViewController> ui_;
};
