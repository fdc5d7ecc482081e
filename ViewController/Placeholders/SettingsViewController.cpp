#include "ViewController/Placeholders/SettingsViewController.h"

#include "ui_SettingsViewController.h"

SettingsViewController::SettingsViewController()
    : PlaceholderScreen(560), ui_(std::make_unique<Ui::SettingsViewController>()) {
    ui_->setupUi(contentView());
}

SettingsViewController::~SettingsViewController() = default;
