#include "ViewController/Placeholders/ImportContactsViewController.h"

#include "ui_ImportContactsViewController.h"

ImportContactsViewController::ImportContactsViewController()
    : PlaceholderScreen(500), ui_(std::make_unique<Ui::ImportContactsViewController>()) {
    ui_->setupUi(contentView());
}

ImportContactsViewController::~ImportContactsViewController() = default;
