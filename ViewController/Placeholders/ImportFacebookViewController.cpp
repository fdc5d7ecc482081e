/*
 * Puts the Facebook import form into a 500-wide screen that gets its hub link from the base class.
 */
#include "ViewController/Placeholders/ImportFacebookViewController.h"

#include "ui_ImportFacebookViewController.h"

ImportFacebookViewController::ImportFacebookViewController()
    : ImportScreenPlaceholder(500), ui_(std::make_unique<Ui::ImportFacebookViewController>()) {
    ui_->setupUi(contentView());
}

ImportFacebookViewController::~ImportFacebookViewController() = default;
