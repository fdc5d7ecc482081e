#pragma once

#include "ViewController/Placeholders/ImportScreenPlaceholder.h"

#include <memory>

namespace Ui {
class ImportGooglePlusViewController;
}

// The Google import of the import hub, until it is built.
class ImportGooglePlusViewController : public ImportScreenPlaceholder {
    Q_OBJECT

  public:
    ImportGooglePlusViewController();
    ~ImportGooglePlusViewController() override;

  private:
    std::unique_ptr<Ui::ImportGooglePlusViewController> ui_;
};
