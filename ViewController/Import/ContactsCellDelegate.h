#pragma once

#include <memory>

class Contact;
class ExternalContact;

// What a row of people tells the screen that holds it; every call is optional. The
// scheduling form takes a touched contact, the import screens' check boxes add and
// remove outside people.
class ContactsCellDelegate {
  public:
    virtual ~ContactsCellDelegate() = default;
    // Whether the rows offer their button (Invite, or a check box) at all.
    virtual bool showsRowButton() const { return true; }
    // Whether the screen takes touches of its rows at all.
    virtual bool answersContactDidTouched() const { return false; }
    virtual void contactDidTouched(const std::shared_ptr<Contact>& /*contact*/) {}
    // Whether the screen keeps a check list.
    virtual bool answersCheckList() const { return false; }
    virtual void addToCheckList(const std::shared_ptr<ExternalContact>& /*contact*/) {}
    virtual void removeToCheckList(const std::shared_ptr<ExternalContact>& /*contact*/) {}
};
