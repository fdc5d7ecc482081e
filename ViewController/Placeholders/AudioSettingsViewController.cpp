/*
 * Lays the generated form directly on the tab itself, and destroys it here where its type is
 * complete.
 */
#include "ViewController/Placeholders/AudioSettingsViewController.h"

#include "ui_AudioSettingsViewController.h"

AudioSettingsViewController::AudioSettingsViewController()
    : ui_(std::make_unique<Ui::AudioSettingsViewController>()) {
    ui_->setupUi(this);
}

AudioSettingsViewController::~AudioSettingsViewController() = default;
