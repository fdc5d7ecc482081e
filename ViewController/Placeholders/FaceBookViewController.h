#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

namespace Ui {
class FaceBookViewController;
}

// The Facebook log-in page, until it is built.
class FaceBookViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    FaceBookViewController();
    ~FaceBookViewController() override;

    // The log-in parameters of the page.
    void setParams(const QString& parameters);
    const QString& params() const { return params_; }

  private:
    std::unique_ptr<Ui::FaceBookViewController> ui_;
    QString params_;
};
