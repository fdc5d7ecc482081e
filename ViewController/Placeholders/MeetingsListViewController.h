#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

namespace Ui {
class MeetingsListViewController;
}

// The meetings list of the home screen's "Recents" tab, until it is built.
class MeetingsListViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    MeetingsListViewController();
    ~MeetingsListViewController() override;

    void reloadData() { record("reloadData"); }

  private:
    std::unique_ptr<Ui::MeetingsListViewController> ui_;
};
