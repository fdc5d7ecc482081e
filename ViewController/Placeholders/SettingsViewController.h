#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>
#include <string>

namespace Ui {
class SettingsViewController;
}

// The settings window of the side area, until it is built.
class SettingsViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    SettingsViewController();
    ~SettingsViewController() override;

    void refreshDevices() { record("refreshDevices"); }
    void devicesDidChangeAdd() { record("devicesDidChangeAdd"); }
    void devicesDidChangeRemove() { record("devicesDidChangeRemove"); }
    void displayAllTabs() { record("displayAllTabs"); }
    // Shows the tab of that name among all tabs, or alone.
    void push(const std::string& tab) { record("push:" + tab); }
    void pushOnly(const std::string& tab) { record("pushOnly:" + tab); }

  private:
    std::unique_ptr<Ui::SettingsViewController> ui_;
};
