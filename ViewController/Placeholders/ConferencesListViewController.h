#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

namespace Ui {
class ConferencesListViewController;
}

class MyTabsView;

// The scheduled conferences list of the home screen's "Scheduled" tab, until it is
// built.
class ConferencesListViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    ConferencesListViewController();
    ~ConferencesListViewController() override;

    void loadData() { record("loadData"); }
    void updateActivityToOnAir() { record("updateActivityToOnAir"); }
    void acquitMissedActivities() { record("acquitMissedActivities"); }
    // The home screen's tabs, which the list switches between.
    void setTabview(MyTabsView* tabView) { tabView_ = tabView; }
    MyTabsView* tabview() const { return tabView_; }

  private:
    std::unique_ptr<Ui::ConferencesListViewController> ui_;
    MyTabsView* tabView_ = nullptr;
};
