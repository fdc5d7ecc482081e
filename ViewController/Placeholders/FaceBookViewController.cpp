#include "ViewController/Placeholders/FaceBookViewController.h"

#include "ui_FaceBookViewController.h"

FaceBookViewController::FaceBookViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::FaceBookViewController>()) {
    ui_->setupUi(contentView());
}

FaceBookViewController::~FaceBookViewController() = default;

void FaceBookViewController::setParams(const QString& parameters) {
    record("setParams");
    params_ = parameters;
}
