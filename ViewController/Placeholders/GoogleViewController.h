#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

namespace Ui {
class GoogleViewController;
}

// The Google log-in page, until it is built.
class GoogleViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    GoogleViewController();
    ~GoogleViewController() override;

    // The log-in parameters of the page.
    void setParams(const QString& parameters);
    const QString& params() const { return params_; }

  private:
    std::unique_ptr<Ui::GoogleViewController> ui_;
    QString params_;
};
