#include "ViewController/Placeholders/CreateAccountViewController.h"

#include "ui_CreateAccountViewController.h"

CreateAccountViewController::CreateAccountViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::CreateAccountViewController>()) {
    ui_->setupUi(contentView());
}

CreateAccountViewController::~CreateAccountViewController() = default;
