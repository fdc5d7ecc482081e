#include "ViewController/Placeholders/SchedulingViewController.h"

#include "ui_SchedulingViewController.h"

SchedulingViewController::SchedulingViewController()
    : PlaceholderScreen(500), ui_(std::make_unique<Ui::SchedulingViewController>()) {
    ui_->setupUi(contentView());
}

SchedulingViewController::~SchedulingViewController() = default;
