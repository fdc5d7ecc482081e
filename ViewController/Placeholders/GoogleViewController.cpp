#include "ViewController/Placeholders/GoogleViewController.h"

#include "ui_GoogleViewController.h"

GoogleViewController::GoogleViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::GoogleViewController>()) {
    ui_->setupUi(contentView());
}

GoogleViewController::~GoogleViewController() = default;

void GoogleViewController::setParams(const QString& parameters) {
    record("setParams");
    params_ = parameters;
}
