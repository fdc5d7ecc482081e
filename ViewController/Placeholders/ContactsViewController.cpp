#include "ViewController/Placeholders/ContactsViewController.h"

#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "platform/di/Container.h"
#include "ui_ContactsViewController.h"

#include <QPushButton>

#include <type_traits>

ContactsViewController::ContactsViewController()
    : PlaceholderScreen(300), ui_(std::make_unique<Ui::ContactsViewController>()) {
    ui_->setupUi(contentView());
    // Each button asks the navigation for one thing; until the home view comes, its two
    // side screens open from here too.
    using Navigation = std::remove_reference_t<decltype(*delegate())>;
    // One lambda serves four buttons, since the step to run comes in as a pointer to member. The
    // delegate is asked at each click, not when connecting, so a click without a navigation does
    // nothing.
    const auto ask = [this](QPushButton* button, void (Navigation::*step)()) {
        connect(button, &QPushButton::clicked, this, [this, step] {
            if (auto navigation = delegate()) {
                ((*navigation).*step)();
            }
        });
    };
    ask(ui_->addContactsButton, &Navigation::displayImportContacts);
    ask(ui_->scheduleButton, &Navigation::displayScheduling);
    ask(ui_->logoutButton, &Navigation::logout);
    ask(ui_->quitButton, &Navigation::quit);
}

// Defined here because deleting ui_ needs the complete form type, which the header only declares.
ContactsViewController::~ContactsViewController() = default;

void ContactsViewController::setProfile(std::shared_ptr<UserProfile> profile) {
    record("setProfile");
    profile_ = std::move(profile);
}

void ContactsViewController::setConferenceViewController(
    std::shared_ptr<ConferenceViewController> screen) {
    // A null screen is recorded with ":nil", so clearing and setting are counted apart.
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
    // An ask after this builds a new list; holders of the old one keep theirs.
    contactsList_.reset();
    conferencesList_.reset();
    profile_.reset();
}
