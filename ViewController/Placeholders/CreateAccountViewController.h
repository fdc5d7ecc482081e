/*
 * Declares a screen that adds only a generated form to PlaceholderScreen; the form's type is
 * complete only in the source file.
 */
#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>

namespace Ui {
class CreateAccountViewController;
}

// The sign-up screen, until it is built.
class CreateAccountViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    CreateAccountViewController();
    ~CreateAccountViewController() override;

  private:
    std::unique_ptr<Ui::CreateAccountViewController> ui_;
};
