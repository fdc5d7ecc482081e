#pragma once

#include "ViewController/Placeholders/ImportScreenPlaceholder.h"

#include <memory>

namespace Ui {
class ImportAddressBookViewController;
}

// The address-book import of the import hub, until it is built.
class ImportAddressBookViewController : public ImportScreenPlaceholder {
    Q_OBJECT

  public:
    ImportAddressBookViewController();
    ~ImportAddressBookViewController() override;

  private:
    std::unique_ptr<Ui::ImportAddressBookViewController> ui_;
};
