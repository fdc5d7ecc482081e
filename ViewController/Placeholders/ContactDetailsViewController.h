/*
 * Keeps an identifier and a shared contact for a placeholder screen, both readable as last set and
 * neither checked against the other.
 */
#pragma once

#include "ViewController/Placeholders/PlaceholderScreen.h"

#include <memory>
#include <string>

class Contact;

namespace Ui {
class ContactDetailsViewController;
}

// The contact details of the side area, until they are built.
class ContactDetailsViewController : public PlaceholderScreen {
    Q_OBJECT

  public:
    ContactDetailsViewController();
    ~ContactDetailsViewController() override;

    void setAssociatedId(const std::string& identifier);
    void setContact(std::shared_ptr<Contact> contact);
    const std::string& shownId() const { return shownId_; }
    const std::shared_ptr<Contact>& contact() const { return contact_; }

  private:
    // The form's type is incomplete here, which is why the destructor is defined in the source
    // file.
    std::unique_ptr<Ui::ContactDetailsViewController> ui_;
    std::string shownId_;
    // Shared with the caller; null until setContact is called.
    std::shared_ptr<Contact> contact_;
};
