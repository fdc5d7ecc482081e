#include "ViewController/Placeholders/MeetingsListViewController.h"

#include "ui_MeetingsListViewController.h"

MeetingsListViewController::MeetingsListViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::MeetingsListViewController>()) {
    ui_->setupUi(contentView());
}

MeetingsListViewController::~MeetingsListViewController() = default;
