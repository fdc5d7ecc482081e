#pragma once

#include "ViewController/Avatar/AvatarViewController.h"
#include "ViewController/Controls/TableCellView.h"
#include "ViewController/Import/ContactsCellDelegate.h"
#include "core/services/ContactService.h"
#include "platform/di/Container.h"

#include <memory>

class Contact;
class ExternalContact;
class NSButtonColor;
class NSViewColor;
class QLabel;
class ShortProfile;

namespace Ui {
class ContactsCellView;
}

// One row of a list of people, from "ContactsCellView.ui", made under the identifier
// "ContactsCell": a member of a search with an "Invite" button that sends a contact
// request, a contact of the scheduling form that a touch picks, or an outside person
// of an import screen with a check box. The row asks the contact service itself, with
// its own request delegate, and fills that service from the container it is made
// from. Main thread.
class ContactsCellView : public TableCellView {
    Q_OBJECT

  public:
    static constexpr const char* kIdentifier = "ContactsCell";
    static constexpr int kRowHeight = 34;

    explicit ContactsCellView(platform::di::Container& container, QWidget* parent = nullptr);
    ~ContactsCellView() override;

    // Without a delegate the button is hidden and disabled.
    void setDelegate(std::weak_ptr<ContactsCellDelegate> delegate);
    std::shared_ptr<ContactsCellDelegate> delegate() const { return delegate_.lock(); }

    // A member's profile; none asks the row's contact for its profile.
    void setProfile(const std::shared_ptr<ShortProfile>& profile);
    const std::shared_ptr<ShortProfile>& profile() const { return profile_; }
    void setContact(std::shared_ptr<Contact> contact) { contact_ = std::move(contact); }
    const std::shared_ptr<Contact>& contact() const { return contact_; }
    void setExternalContact(std::weak_ptr<ExternalContact> contact) {
        externalContact_ = std::move(contact);
    }
    void setInitials(const QString& nickName);

    // The button's two looks: a member to invite, a member already among the contacts.
    void notFriends();
    void alreadyFriends();
    // The "Invite" action: one contact request per profile shown.
    void addAction();
    // The check box's state, then its action.
    void select();
    void deselect();
    void checkAction();
    bool bIsSent() const { return bIsSent_; }

    void prepareForReuse() override;

    QLabel* nickNameLabel() const;
    QLabel* nickName2Label() const;
    NSViewColor* avatarView() const;
    QLabel* avatarImageView() const;
    NSButtonColor* addButton() const;
    QLabel* invitationSentLabel() const;
    const std::shared_ptr<AvatarViewController>& avatarViewController() const {
        return avatarViewController_;
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    class Requests;

    void awakeFromNib();
    AvatarViewController& makeAvatarViewController();
    void addContactDidSucceed();
    void addContactDidFail();
    void profileDidLoad(const std::shared_ptr<ShortProfile>& profile);

    std::unique_ptr<Ui::ContactsCellView> ui_;
    std::shared_ptr<Requests> requests_;
    std::shared_ptr<AvatarViewController> avatarViewController_;
    std::shared_ptr<ShortProfile> profile_;
    std::shared_ptr<Contact> contact_;
    std::weak_ptr<ExternalContact> externalContact_;
    std::weak_ptr<ContactsCellDelegate> delegate_;
    std::shared_ptr<ContactService> contactService_;
    bool bIsSent_ = false;
};
