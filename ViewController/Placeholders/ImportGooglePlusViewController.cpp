/*
 * Puts the Google import form into a 500-wide screen; recording and the hub link are left to its
 * bases.
 */
#include "ViewController/Placeholders/ImportGooglePlusViewController.h"

#include "ui_ImportGooglePlusViewController.h"

ImportGooglePlusViewController::ImportGooglePlusViewController()
    : ImportScreenPlaceholder(500), ui_(std::make_unique<Ui::ImportGooglePlusViewController>()) {
    ui_->setupUi(contentView());
}

ImportGooglePlusViewController::~ImportGooglePlusViewController() = default;
