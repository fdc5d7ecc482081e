/*
 * Keeps an identifier and a shared activity for a placeholder screen, so that a caller can read
 * back what was last set.
 */
#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>
#include <string>

class Activity;

namespace Ui {
class ConferenceDetailsViewController;
}

// The conference details of the side area, until they are built.
class ConferenceDetailsViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    ConferenceDetailsViewController();
    ~ConferenceDetailsViewController() override;

    void setActivityId(const std::string& identifier);
    void setActivity(std::shared_ptr<Activity> activity);
    const std::string& shownId() const { return shownId_; }
    const std::shared_ptr<Activity>& activity() const { return activity_; }

  private:
    // Only forward-declared here, so the destructor must be defined where the form's type is
    // complete.
    std::unique_ptr<Ui::ConferenceDetailsViewController> ui_;
    std::string shownId_;
    // Null until setActivity is called; held until replaced or the screen is destroyed.
    std::shared_ptr<Activity> activity_;
};
