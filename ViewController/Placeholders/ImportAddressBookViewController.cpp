/*
 * Sets up the address-book form in a 500-wide import screen; the link to the hub comes from the
 * base.
 */
#include "ViewController/Placeholders/ImportAddressBookViewController.h"

#include "ui_ImportAddressBookViewController.h"

ImportAddressBookViewController::ImportAddressBookViewController()
    : ImportScreenPlaceholder(500), ui_(std::make_unique<Ui::ImportAddressBookViewController>()) {
    ui_->setupUi(contentView());
}

ImportAddressBookViewController::~ImportAddressBookViewController() = default;
