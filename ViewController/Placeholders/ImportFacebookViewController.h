#pragma once

#include "ViewController/Placeholders/ImportScreenPlaceholder.h"

#include <memory>

namespace Ui {
class ImportFacebookViewController;
}

// The Facebook import of the import hub, until it is built.
class ImportFacebookViewController : public ImportScreenPlaceholder {
    Q_OBJECT

  public:
    ImportFacebookViewController();
    ~ImportFacebookViewController() override;

  private:
    std::unique_ptr<Ui::ImportFacebookViewController> ui_;
};
