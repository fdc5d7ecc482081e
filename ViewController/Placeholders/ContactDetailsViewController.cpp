/*
 * Lays the form on the placeholder's content view and records each setter call before storing its
 * value. Neither setter derives the identifier from the contact or the reverse.
 */
#include "ViewController/Placeholders/ContactDetailsViewController.h"

#include "ui_ContactDetailsViewController.h"

ContactDetailsViewController::ContactDetailsViewController()
    : PlaceholderScreen(400), ui_(std::make_unique<Ui::ContactDetailsViewController>()) {
    ui_->setupUi(contentView());
}

ContactDetailsViewController::~ContactDetailsViewController() = default;

void ContactDetailsViewController::setAssociatedId(const std::string& identifier) {
    record("setAssociatedId");
    shownId_ = identifier;
}

void ContactDetailsViewController::setContact(std::shared_ptr<Contact> contact) {
    record("setContact");
    contact_ = std::move(contact);
}
