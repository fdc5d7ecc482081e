#include "ViewController/Placeholders/ContactsViewController.h"

#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "platform/di/Container.h"
#include "ui_ContactsViewController.h"

#include <QPushButton>

ContactsViewController::ContactsViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::ContactsViewController>()) {
    ui_->setupUi(contentView());
    connect(ui_->logoutButton, &QPushButton::clicked, this, [this] {
        if (auto navigation = delegate()) {
            navigation->logout();
        }
    });
    connect(ui_->quitButton, &QPushButton::clicked, this, [this] {
        if (auto navigation = delegate()) {
            navigation->quit();
        }
    });
}

ContactsViewController::~ContactsViewController() = default;

void ContactsViewController::setProfile(std::shared_ptr<UserProfile> profile) {
    record("setProfile");
    profile_ = std::move(profile);
}

void ContactsViewController::setConferenceViewController(
    std::shared_ptr<ConferenceViewController> screen) {
    record(screen ? "setConferenceViewController" : "setConferenceViewController:nil");
    conferenceViewController_ = std::move(screen);
}

std::shared_ptr<ContactsListViewController> ContactsViewController::contactsListViewController() {
    if (!contactsList_) {
        contactsList_ = KTBaseViewController::make<ContactsListViewController>(container());
    }
    return contactsList_;
}

std::shared_ptr<ConferencesListViewController>
ContactsViewController::conferencesListViewController() {
    if (!conferencesList_) {
        conferencesList_ = KTBaseViewController::make<ConferencesListViewController>(container());
    }
    return conferencesList_;
}

QWidget* ContactsViewController::sideLine() const {
    return ui_->sideLine;
}

void ContactsViewController::unload() {
    PlaceholderScreen::unload();
    contactsList_.reset();
    conferencesList_.reset();
    profile_.reset();
}
