#pragma once

#include "ViewController/Settings/BaseSettingsViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class AudioSettingsViewController;
}

// The "Audio" tab of the settings window, until it is built: it names itself and
// records what the window asks of it.
class AudioSettingsViewController : public BaseSettingsViewController {
    Q_OBJECT

  public:
    AudioSettingsViewController();
    ~AudioSettingsViewController() override;

    void stopAllTests() { calls_.push_back("stopAllTests"); }
    void displayRinging() { calls_.push_back("displayRinging"); }
    void devicesDidChangeAdd() { calls_.push_back("devicesDidChangeAdd"); }
    void devicesDidChangeRemove() { calls_.push_back("devicesDidChangeRemove"); }

    const std::vector<std::string>& calls() const { return calls_; }

  private:
    std::unique_ptr<Ui::AudioSettingsViewController> ui_;
    std::vector<std::string> calls_;
};
