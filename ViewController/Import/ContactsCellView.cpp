/*
 * Shows one person in a list, with an avatar, a name and a button that either invites the person
 * or ticks them on a check list. The delegate decides which: without a check list a click sends an
 * add request through the contact service, with one it reports the tick to the screen. Replies
 * come back through the shared `Requests` object, which calls the row's handlers. Rows are reused,
 * so `contact_` and `profile_` change over a row's life, and a loaded profile is matched against
 * the current contact before it is shown.
 */
#include "ViewController/Import/ContactsCellView.h"

#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Contact.h"
#include "core/model/Profile.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ProfileResults.h"
#include "toolkit/KTBaseViewController.h"
#include "ui_ContactsCellView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>

// The row's request delegate: the core holds delegates weakly, and the row itself
// belongs to its list, so a shared object of the row's stands in for it and forwards
// while the row lives.
class ContactsCellView::Requests : public KTAsyncRequestDelegate {
  public:
    explicit Requests(ContactsCellView& cell) : cell_(&cell) {}

    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override {
        // A reply may arrive after the row was destroyed; the QPointer is null by then.
        if (!cell_) {
            return;
        }
        // Both kinds of request share this delegate, so the request type tells their replies
        // apart.
        if (identifier.requestType() == KTBaseViewController::requestTypeOf<AddContactRequest>()) {
            cell_->addContactDidSucceed();
        } else if (identifier.requestType() ==
                   KTBaseViewController::requestTypeOf<LoadProfileRequest>()) {
            if (auto loaded = requestResultAs<ProfileLoadedResult>(result)) {
                cell_->profileDidLoad(loaded->profile);
            }
        }
    }

    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& /*error*/) override {
        // Only a failed invitation changes the row; a failed profile load leaves it as it stands.
        if (cell_ &&
            identifier.requestType() == KTBaseViewController::requestTypeOf<AddContactRequest>()) {
            cell_->addContactDidFail();
        }
    }

  private:
    QPointer<ContactsCellView> cell_;
};

ContactsCellView::ContactsCellView(platform::di::Container& container, QWidget* parent)
    : TableCellView(parent),
      ui_(std::make_unique<Ui::ContactsCellView>()),
      requests_(std::make_shared<Requests>(*this)),
      contactService_(container.object<ContactService>()) {
    ui_->setupUi(this);
    setIdentifier(kIdentifier);
    connect(ui_->addButton, &QAbstractButton::clicked, this, [this] {
        // One wiring serves both lists: a row with a check list is a check box.
        auto owner = delegate();
        if (owner && owner->answersCheckList()) {
            checkAction();
        } else {
            addAction();
        }
    });
    awakeFromNib();
    // Runs last, so that a row without a delegate starts with its button hidden and disabled.
    setDelegate({});
}

ContactsCellView::~ContactsCellView() {
    // The profile is shared and can outlive the row, so its avatar load is cancelled here.
    if (profile_) {
        profile_->cancelLoadAvatar();
    }
}

void ContactsCellView::awakeFromNib() {
    ui_->avatarView->setCornerRadius(0);
    ui_->avatarView->setBorder(1, ombrelLightGreyColor());
    ui_->avatarImageView->setPixmap(ombrel::ui::imageNamed("defaultavatar.png"));
    ombrel::ui::recolourTextField(*ui_->nickNameLabel, ombrelDefaultTextColor());
    ombrel::ui::recolourTextField(*ui_->nickName2Label, ombrelDefaultTextColor());
    ombrel::ui::recolourTextField(*ui_->invitationSentLabel, ombrelGreenColor());
    ui_->invitationSentLabel->hide();
    notFriends();
}

void ContactsCellView::setDelegate(std::weak_ptr<ContactsCellDelegate> delegate) {
    delegate_ = std::move(delegate);
    auto owner = delegate_.lock();
    const bool hasDelegate = owner && owner->showsRowButton();
    // Qt ignores `setChecked` on a button that is not checkable, so `select` and `deselect` depend
    // on this line.
    ui_->addButton->setCheckable(owner && owner->answersCheckList());
    ui_->addButton->setVisible(hasDelegate);
    ui_->addButton->setEnabled(hasDelegate);
}

// Builds the avatar controller on first use; `prepareForReuse` drops it, and the next profile or
// initials build a new one.
AvatarViewController& ContactsCellView::makeAvatarViewController() {
    if (!avatarViewController_) {
        avatarViewController_ = std::make_shared<AvatarViewController>(1, *ui_->avatarView);
        ui_->avatarView->setBorder(1, ombrelLightGreyColor());
    }
    return *avatarViewController_;
}

// A null profile means "not known yet": the row asks its contact to load one, and the reply comes
// back here through `profileDidLoad`. The contact therefore has to be set before this call.
void ContactsCellView::setProfile(const std::shared_ptr<ShortProfile>& profile) {
    if (!profile) {
        profile_ = nullptr;
        if (contact_) {
            contact_->loadProfile(requests_);
        }
        return;
    }
    // A new profile has no invitation under way, so the flag that blocks `addAction` is cleared,
    // and the label is hidden below.
    bIsSent_ = false;
    profile_ = profile;
    if (!profile->nickName().empty()) {
        const QString name = QString::fromStdString(profile->nickName());
        ui_->nickNameLabel->setText(name);
        ui_->nickName2Label->setText(name);
    }
    AvatarViewController& avatar = makeAvatarViewController();
    avatar.setProfile(profile);
    avatar.loadThumbnailAvatarView();
    ui_->invitationSentLabel->hide();
}

void ContactsCellView::setInitials(const QString& nickName) {
    makeAvatarViewController().loadInitialsWithNickName(nickName);
}

void ContactsCellView::profileDidLoad(const std::shared_ptr<ShortProfile>& profile) {
    // Drops a profile that arrives after the row has moved on to another contact or lost its
    // contact.
    if (profile && contact_ && contact_->userId() == profile->userId()) {
        setProfile(profile);
    }
}

void ContactsCellView::notFriends() {
    NSButtonColor& button = *ui_->addButton;
    button.select();
    button.setStringValue(QStringLiteral("Invite"));
    button.setColor(ombrelWhiteColor());
    auto owner = delegate();
    // Only shows the button, never hides it; hiding it for a delegate that offers none is left to
    // `setDelegate`.
    if (owner && owner->showsRowButton()) {
        button.show();
    }
}

void ContactsCellView::alreadyFriends() {
    NSButtonColor& button = *ui_->addButton;
    button.desactive();
    button.clearBackground();
    button.setStringValue(QStringLiteral("Added"));
    button.setColor(ombrelGreenColor());
    // After an invitation from this row the label is already showing, so "Added" stays hidden.
    // `isHidden` reads the label's own state, which holds even while the row itself is not on
    // screen.
    button.setVisible(ui_->invitationSentLabel->isHidden());
}

void ContactsCellView::addAction() {
    // The user id is optional, and this test is what allows dereferencing it below.
    if (bIsSent_ || !profile_ || !profile_->userId()) {
        return;
    }
    // Set before the request goes out, so that a second call cannot send another one; a failure or
    // a new profile clears it.
    bIsSent_ = true;
    contactService_->addContact(*profile_->userId(), requests_);
    ui_->addButton->hide();
    ui_->invitationSentLabel->show();
}

void ContactsCellView::addContactDidSucceed() {
    alreadyFriends();
}

void ContactsCellView::addContactDidFail() {
    // The request did not go through: the row offers it again.
    bIsSent_ = false;
    ui_->invitationSentLabel->hide();
    // Brings back the button that `addAction` hid, provided the delegate still offers one.
    notFriends();
}

void ContactsCellView::select() {
    ui_->addButton->setChecked(true);
    // `setChecked` does not emit `clicked`, so the check list has to be told explicitly. It is
    // told even when the box was already ticked.
    checkAction();
}

void ContactsCellView::deselect() {
    ui_->addButton->setChecked(false);
    checkAction();
}

void ContactsCellView::checkAction() {
    auto owner = delegate();
    if (!owner || !owner->answersCheckList()) {
        return;
    }
    // Qt toggles a checkable button before it emits `clicked`, so this is the new state. It is
    // read now and captured by value, so a later change of the button does not alter what gets
    // reported.
    const bool checked = ui_->addButton->isChecked();
    std::weak_ptr<ContactsCellDelegate> target = owner;
    std::weak_ptr<ExternalContact> person = externalContact_;
    // The callback holds the screen and the person weakly, so a pending report keeps neither alive
    // and does nothing once either is gone. A row without an outside person reports nothing for
    // the same reason.
    ombrel::ui::animations::after(this, std::chrono::milliseconds(0), [target, person, checked] {
        auto screen = target.lock();
        auto contact = person.lock();
        if (!screen || !contact) {
            return;
        }
        if (checked) {
            screen->addToCheckList(contact);
        } else {
            screen->removeToCheckList(contact);
        }
    });
}

void ContactsCellView::mousePressEvent(QMouseEvent* event) {
    auto owner = delegate();
    if (owner && owner->answersContactDidTouched()) {
        // The contact is null while the row has none, as after `prepareForReuse`, so the delegate
        // must allow for that.
        owner->contactDidTouched(contact_);
    }
    TableCellView::mousePressEvent(event);
}

// Readies the row for another person. The avatar load is cancelled first, because
// `setProfile(nullptr)` forgets the profile without cancelling anything.
void ContactsCellView::prepareForReuse() {
    ui_->avatarImageView->setPixmap(QPixmap());
    if (profile_) {
        profile_->cancelLoadAvatar();
    }
    if (avatarViewController_) {
        if (QWidget* view = avatarViewController_->view()) {
            // `deleteLater` puts off the deletion until control returns to the event loop, so
            // events being handled for the old view can finish.
            view->deleteLater();
        }
        avatarViewController_ = nullptr;
    }
    // The next row brings its own contact: a profile load for this one's would land
    // on a row that shows somebody else.
    contact_ = nullptr;
    // With the contact already cleared, this only drops the profile and starts no load.
    setProfile(nullptr);
    notFriends();
}

// The accessors from here on lend out widgets that `setupUi` placed under the row; they are
// destroyed with it, so callers must neither delete them nor keep them longer.
QLabel* ContactsCellView::nickNameLabel() const {
    return ui_->nickNameLabel;
}
QLabel* ContactsCellView::nickName2Label() const {
    return ui_->nickName2Label;
}
NSViewColor* ContactsCellView::avatarView() const {
    return ui_->avatarView;
}
QLabel* ContactsCellView::avatarImageView() const {
    return ui_->avatarImageView;
}
NSButtonColor* ContactsCellView::addButton() const {
    return ui_->addButton;
}
QLabel* ContactsCellView::invitationSentLabel() const {
    return ui_->invitationSentLabel;
}
