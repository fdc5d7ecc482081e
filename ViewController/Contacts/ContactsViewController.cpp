/*
 * Runs the home screen's visible shell: header, tabs with their button bars, presence picker,
 * contextual panel and mute banner. The constructor builds the form and connects its buttons;
 * awakeFromNib() then does the one-time loading, making the lists before the tabs that hold them.
 * Profile notifications lead to updateProfile(), which redraws the header, while a presence picked
 * by the user or set by sleep and wake goes through choosePresence(). Bars and panel contents are
 * widgets of the form that are lent out by reparenting and parked under contentsHolder when not in
 * use. unload() detaches the delegates before it drops the lists and the profile.
 */
#include "ViewController/Contacts/ContactsViewController.h"

#include "ViewController/Contacts/PresenceListViewCell.h"
#include "ViewController/Contacts/PresenceListViewController.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Layout/DisableSubsAdditions.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "ViewController/Placeholders/MeetingsListViewController.h"
#include "ViewController/Popups/PopupContextualViewColor.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Contact.h"
#include "core/model/Profile.h"
#include "core/model/UserProfile.h"
#include "core/requests/ProfileRequests.h"
#include "platform/log/Log.h"
#include "ui_ContactsViewController.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr std::string_view kTag = "ContactsViewController";
// The presence button ends this far after its label.
constexpr float kPresenceButtonTrailing = 13;
constexpr int kMuteBannerHeight = 32;

QString localized(const char* key) {
    return ombrel::ui::localizedString(QString::fromLatin1(key));
}

// Lays a screen that is not shown yet out at its own size, each level in turn.
void layOutHidden(QWidget& root) {
    // activate() does nothing on a layout that already counts as activated, so invalidate() comes
    // first to force a fresh pass with newly computed size hints.
    if (QLayout* layout = root.layout()) {
        layout->invalidate();
        layout->activate();
    }
    // The walk goes from the top down because a child's layout can only divide the size its
    // parent's layout has just given it. Going from the leaves up would lay the children out at
    // stale sizes.
    for (QWidget* child : root.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        layOutHidden(*child);
    }
}

}  // namespace

// No delegate is registered here: weakAs() relies on shared_from_this(), which works only once a
// shared_ptr owns the object. Those registrations wait for awakeFromNib() or setProfile().
ContactsViewController::ContactsViewController()
    : ui_(std::make_unique<Ui::ContactsViewController>()) {
    ui_->setupUi(contentView());
    // The main area's width: the window is 320 wide with its margins.
    resize(300, 700);
    // The screen draws its own header: the frame's gives it all its height.
    setHeaderHeight(0);
    // Has to follow setupUi(), which creates the widgets being connected.
    connectActions();
}

// The delegates are removed by raw pointer, since no weak pointer to this object can be locked any
// more. After unload() the profile is already null and its step is skipped. The members, ui_
// included, are still alive while this body runs, which closing the panel needs.
ContactsViewController::~ContactsViewController() {
    if (profile_) {
        profile_->removeDelegate(this);
    }
    if (activityManager) {
        activityManager->removeDelegate(this);
    }
    hideContextualPopup();
}

void ContactsViewController::connectActions() {
    // Adapts a member function without parameters to clicked(), dropping the signal's checked
    // flag. Passing this as the context ends the connection with the screen. displaySettings()
    // takes an argument and so is connected on its own.
    auto on = [this](QAbstractButton* button, void (ContactsViewController::*action)()) {
        connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
    };
    on(ui_->presenceButton, &ContactsViewController::showPopoverAction);
    on(ui_->avatarEditButton, &ContactsViewController::editAvatar);
    connect(ui_->settingsButton, &QAbstractButton::clicked, this,
            [this] { displaySettings(true); });
    on(ui_->helpButton, &ContactsViewController::helpButtonAction);
    on(ui_->feedbackButton, &ContactsViewController::feedBackAction);
    on(ui_->startCallButton, &ContactsViewController::startACallAction);
    on(ui_->addContactButton, &ContactsViewController::displayImportContacts);
    on(ui_->scheduleCallButton, &ContactsViewController::scheduleACall);
    on(ui_->chatButton, &ContactsViewController::showChat);
    on(ui_->addContactListButton, &ContactsViewController::displayImportContacts);
    on(ui_->addGroupButton, &ContactsViewController::addGroup);
    on(ui_->contactFiltersButton, &ContactsViewController::filterOptions);
    on(ui_->conferenceFiltersButton, &ContactsViewController::filterOptionsConf);
    on(ui_->scheduleConferenceButton, &ContactsViewController::schedule);
    on(ui_->createGroupButton, &ContactsViewController::addGroupAction);
    on(ui_->schedulePopupOkButton, &ContactsViewController::okAction);
    on(ui_->demoActionButton, &ContactsViewController::startDemo);
    on(ui_->demoCancelButton, &ContactsViewController::cancelDemo);

    // The status field's editing follows its inner line edit.
    auto* status = qobject_cast<QLineEdit*>(ui_->statusTextField->textfield());
    if (status != nullptr) {
        // Taken by a click, never by the window as it shows: editing the status begins
        // when the user starts it.
        status->setFocusPolicy(Qt::ClickFocus);
        status->installEventFilter(this);
        // textEdited comes from the user's typing and not from setText(). That matters because
        // controlTextDidChange() itself writes the placeholder into the field: with textChanged,
        // that write would call it again.
        connect(status, &QLineEdit::textEdited, this, [this] { controlTextDidChange(); });
        // editingFinished comes on Return and also when the focus leaves, so one edit can end
        // twice. controlTextDidEndEditing() compares the text with the profile's status before it
        // sends anything.
        connect(status, &QLineEdit::editingFinished, this, [this] { controlTextDidEndEditing(); });
    }
    ui_->avatarView->installEventFilter(this);
    // The field tells its validation delegate only of names that pass its rules: a
    // name cut back to one character, or emptied, reaches the button from here.
    auto* groupName = qobject_cast<QLineEdit*>(ui_->groupNameTextField->textfield());
    if (groupName != nullptr) {
        // textChanged, unlike textEdited, also reports changes made by code, so the button follows
        // when addGroup() clears a name left from the last time.
        connect(groupName, &QLineEdit::textChanged, this, [this] { updateCreateGroupButton(); });
    }
}

// The header is styled again at each call, while everything below the loaded_ test happens once.
// Repeating that part would make the lists and the avatar controller anew and register the
// delegates and request handlers again.
void ContactsViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    styleHeader();
    if (loaded_) {
        return;
    }
    loaded_ = true;
    // Comes before makeTabs(), which adds a tab only for a list that exists and returns at once
    // when the tab view is already there. A list made later would get no tab.
    makeLists();
    // The tab view sizes its tabs from the tabs container's width as it loads.
    layOutHidden(*this);
    makeTabs();
    styleBars();
    if (profile_) {
        updateProfile();
        profile_->addDelegate(weakAs<KTBusinessObjectUpdateDelegate>());
        setType(profile_->presence());
        ui_->presenceButton->setGrey();
    }
    if (activityManager) {
        activityManager->addDelegate(weakAs<ActivityManagerDelegate>());
    }
    updatePresenceLabel();
    // The updateProfile() call above ran while avatarViewController_ was still null and so loaded
    // no picture. makeAvatar() hands the profile over and starts the first load itself.
    makeAvatar();
    ui_->statusTextField->setValidationDelegate(weakAs<NSTextFieldValidationDelegate>());
    mute(false);
    registerRequestHandlers();
    registerConferenceResultHandlers();
}

// Each list is optional: an unset factory, or one that returns null, leaves its pointer null, and
// the code that uses the lists tests for that. The meetings list gets its base view delegate in
// makeTabs(), the other two get theirs here.
void ContactsViewController::makeLists() {
    // The lists are the interface file's: they come with the screen.
    auto make = [](const auto& factory) {
        auto list = factory ? factory() : nullptr;
        if (list) {
            list->awakeFromNib();
        }
        return list;
    };
    meetingsList_ = make(meetingsListFactory_);
    contactsList_ = make(contactsListFactory_);
    conferencesList_ = make(conferencesListFactory_);
    if (contactsList_) {
        contactsList_->setBaseViewDelegate(weakAs<BaseViewDelegate>());
    }
    if (conferencesList_) {
        conferencesList_->setBaseViewDelegate(weakAs<BaseViewDelegate>());
    }
}

// Runs at each awakeFromNib(), so it only sets properties and creates no widgets.
void ContactsViewController::styleHeader() {
    ui_->nickNameLabel->setFont(Theme::defaultFontOfSize(16));
    ui_->statusTextField->setFont(Theme::defaultFontOfSize(12));
    ui_->presenceLabel->setFont(Theme::boldDefaultFontOfSize(12));
    hideHeaderLine();
    ui_->sideLine->changeColor(ombrelLightGreyColor());
    ui_->settingsButton->clearBackground();
    ui_->tabsContainer->changeColor(Qt::transparent);
    ui_->tabsContainer->setCornerRadius(0);
    ui_->tabsContainer->setBorder(0, ombrelLightGreyColor());
    ui_->headerContainer->changeColor(ombrelWhiteColor());
    ui_->headerContainer->setCornerRadius(0);
    ui_->statusBackgroundView->changeColor(ombrelDarkOrangeColor());
    ui_->statusBackgroundView->setCornerRadius(0);
    ui_->statusTextField->setFocusRingType(NSTextFieldColor::FocusRing::None);
    ui_->statusTextField->changeColor(Qt::transparent);
    ui_->statusTextField->setBackgroundColor(Qt::transparent);
    ui_->statusTextField->setBorder(0, Qt::transparent);
    ombrel::ui::recolourTextField(*ui_->statusTextField->textfield(), ombrelWhiteColor());
    // The field's own placeholder stays empty because the hint is written as ordinary text by
    // updateProfile() and recognised later by comparing it with placeholderText().
    ui_->statusTextField->setPlaceholder(QString());
    ombrel::ui::recolourTextField(*ui_->nickNameLabel, ombrelDefaultTextColor());
    ombrel::ui::recolourTextField(*ui_->presenceLabel, ombrelDefaultTextColor());
    // Each button's two images share a base name: "settings" is the resting icon and
    // "settings_hover" the one under the pointer. Both have to exist in the resources under
    // exactly that pattern.
    for (auto [button, image] :
         {std::pair{ui_->settingsButton, "settings"}, std::pair{ui_->helpButton, "help"},
          std::pair{ui_->feedbackButton, "feedback"}}) {
        button->clearBackground();
        button->setIcon(QIcon(ombrel::ui::imageNamed(QString::fromLatin1(image))));
        button->setRollOverWith(
            QIcon(ombrel::ui::imageNamed(QString::fromLatin1(image) + "_hover")));
    }
    ui_->muteBannerLabel->setFont(Theme::boldDefaultFontOfSize(12));
    ombrel::ui::recolourTextField(*ui_->muteBannerLabel, ombrelWhiteColor());
}

// The tabs are added in the order of kRecentsTab, kContactsTab and kScheduledTab, the tags on
// which tabChanged() chooses a bar. Changing the order means changing those constants too.
void ContactsViewController::makeTabs() {
    if (tabView_) {
        return;
    }
    tabView_ = new MyTabsView(*ui_->tabsContainer);
    tabView_->setDelegate(weakAs<MyTabsViewDelegate>());
    if (meetingsList_) {
        meetingsList_->setPopupsDelegate(weakAs<PopupsDelegate>());
        meetingsList_->setBaseViewDelegate(weakAs<BaseViewDelegate>());
        tabView_->addTabForViewController(meetingsList_, QStringLiteral("Recents"));
    }
    if (contactsList_) {
        contactsList_->setPopupsDelegate(weakAs<PopupsDelegate>());
        // startACallAction() finds this tab by its title, so the two strings have to stay
        // identical.
        tabView_->addTabForViewController(contactsList_, QStringLiteral("Contacts"));
    }
    if (conferencesList_) {
        conferencesList_->setPopupsDelegate(weakAs<PopupsDelegate>());
        conferencesList_->setTabview(tabView_);
        tabView_->addTabForViewController(conferencesList_, QStringLiteral("Scheduled"));
    }
    tabView_->reloadTabs();
    ui_->tabsBarContainer->changeColor(ombrelUltraLightGreyColor());
    ui_->tabsBarContainer->setCornerRadius(0);
}

void ContactsViewController::styleBars() {
    // Pairs each bar button with the base name of its image; "_hover" is appended for the rollover
    // version. Buttons that do the same job in different bars share an image, such as the two
    // filter buttons. A new bar button needs an entry here to get its icon and its size policy.
    const std::pair<NSButtonColor*, const char*> buttons[] = {
        {ui_->startCallButton, "startcall"},
        {ui_->addContactButton, "addContact"},
        {ui_->addContactListButton, "addContact"},
        {ui_->scheduleCallButton, "schedulecall"},
        {ui_->chatButton, "chat"},
        {ui_->addGroupButton, "addGroup"},
        {ui_->contactFiltersButton, "filter"},
        {ui_->conferenceFiltersButton, "filter"},
        {ui_->scheduleConferenceButton, "schedulecall"},
    };
    for (const auto& [button, image] : buttons) {
        button->setIcon(QIcon(ombrel::ui::imageNamed(QString::fromLatin1(image))));
        button->setRollOverWith(
            QIcon(ombrel::ui::imageNamed(QString::fromLatin1(image) + "_hover")));
        // A bar shares its width evenly: a title never widens the window.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    ui_->startCallButton->setTabBar();
    for (QWidget* bar :
         {ui_->tabBarActivitiesList, ui_->tabBarContactsList, ui_->tabBarConferencesList}) {
        for (auto* button : bar->findChildren<NSButtonColor*>(Qt::FindDirectChildrenOnly)) {
            button->setFont(Theme::familyFontOfSize(11));
        }
    }
}

// Needs the avatar view from the form but not a profile: profile_ may still be null here, and
// setProfile() passes a later one on to the controller.
void ContactsViewController::makeAvatar() {
    avatarViewController_ = std::make_shared<AvatarViewController>(0, *ui_->avatarView);
    ui_->avatarView->setBorder(3, ombrelWhiteColor());
    ui_->avatarView->setCornerRadius(32);
    ui_->avatarEditButton->hide();
    ui_->avatarEditButton->clearBackground();
    ui_->avatarEditButton->setColor(ombrelWhiteColor());
    // Brings the edit button above its sibling widgets, so the picture doesn't cover it when
    // eventFilter() shows it on hover.
    ui_->avatarEditButton->raise();
    avatarViewController_->setDelegate(weakAs<AvatarViewDelegate>());
    avatarViewController_->setLoadBig(true);
    avatarViewController_->setProfile(profile_);
    avatarViewController_->loadThumbnailAvatarView();
}

void ContactsViewController::registerRequestHandlers() {
    // The handler reads futurePresence_ when the answer arrives, not the value that was sent. If
    // the user picks busy and then away before the first answer, that answer already writes away,
    // so a late reply doesn't bring the older choice back.
    onRequestSuccess<UpdatePresenceRequest>([this] { setProfilePresence(futurePresence_); });
    // A refused change leaves the presence set here.
    onRequestFailure<UpdatePresenceRequest>([](const platform::Error&) {});
}

QWidget* ContactsViewController::sideLine() const {
    return ui_->sideLine;
}

QWidget* ContactsViewController::demoPopupContent() const {
    return ui_->demoPopupContent;
}

QWidget* ContactsViewController::schedulePopupContent() const {
    return ui_->schedulePopupContent;
}

// The profile and the header.

void ContactsViewController::setProfile(std::shared_ptr<Profile> profile) {
    // The old profile lets go of this screen before the pointer is replaced; otherwise its later
    // changes would still redraw the header. A null profile is accepted: updateProfile() then
    // returns early and the last name and status stay on show.
    if (profile_) {
        profile_->removeDelegate(this);
    }
    profile_ = std::move(profile);
    if (profile_) {
        profile_->addDelegate(weakAs<KTBusinessObjectUpdateDelegate>());
    }
    if (avatarViewController_) {
        avatarViewController_->setProfile(profile_);
    }
    updateProfile();
}

QString ContactsViewController::placeholderText() const {
    return localized("profile_place_holder_key");
}

void ContactsViewController::updateProfile() {
    platform::log::info(kTag, "_profile:" + (profile_ ? profile_->description() : "(null)"));
    if (!profile_) {
        return;
    }
    // The nickname and the status are the user's own text: shown as they stand.
    if (!profile_->nickName().empty()) {
        ui_->nickNameLabel->setText(QString::fromStdString(profile_->nickName()));
    }
    // Empty values are treated differently: an empty nickname leaves the label as it was, while an
    // empty status is replaced by the placeholder. Being a write from code, this setText() does
    // not trigger controlTextDidChange().
    ui_->statusTextField->setText(profile_->status().empty()
                                      ? placeholderText()
                                      : QString::fromStdString(profile_->status()));
    // The picker is made once, with the first profile shown, and kept for later updates. Until
    // then showPopoverAction() has nothing to open. Without injected settings the deselect delay
    // falls back to 1000 ms.
    if (!presenceListViewController_) {
        presenceListViewController_ = new PresenceListViewController(
            settings_ ? settings_->presenceDeselectDelay : std::chrono::milliseconds(1000), this);
        presenceListViewController_->hide();
        presenceListViewController_->setDelegate(weakAs<PresenceListDelegate>());
    }
    setType(profile_->presence());
    updatePresenceLabel();
    if (avatarViewController_) {
        avatarViewController_->loadAvatarView();
    }
}

// The property's name and old value are ignored: a change to any property redraws the whole header
// from the profile's current state.
void ContactsViewController::objectHadPropertyUpdated(
    const std::shared_ptr<KTBusinessObject>& /*object*/, const std::string& /*propertyName*/,
    const std::any& /*oldValue*/) {
    updateProfile();
}

void ContactsViewController::objectHadMultiplePropertiesUpdated(
    const std::shared_ptr<KTBusinessObject>& object) {
    // The observation stays where it is; only the profile shown follows the object.
    if (auto profile = std::dynamic_pointer_cast<Profile>(object)) {
        profile_ = profile;
    } else if (auto contact = std::dynamic_pointer_cast<Contact>(object)) {
        // A contact is shown through its profile. An object of neither kind leaves profile_ as it
        // was, and the header is redrawn in every case.
        profile_ = contact->profile();
    }
    updateProfile();
}

void ContactsViewController::setType(std::int32_t presence) {
    // The separator is a row of the picker and not a presence, so it has neither an image nor a
    // name to show.
    if (presence == PresenceListViewCell::kSeparator) {
        return;
    }
    ui_->presenceImageView->setPixmap(PresenceListViewCell::imageForPresenceBig(presence));
    const QString name = PresenceListViewCell::capitalizedStringPresence(presence);
    // A presence without a name changes the image but keeps the label's previous text, so the
    // button isn't left blank.
    if (!name.isEmpty()) {
        ui_->presenceLabel->setText(name);
    }
}

void ContactsViewController::updatePresenceLabel() {
    // Deferring to the next turn of the event loop lets callers change the text before or after
    // this call; the measurement sees the final text either way.
    ombrel::ui::animations::after(this, std::chrono::milliseconds(0), [this] {
        QLabel* label = ui_->presenceLabel;
        ombrel::ui::recolourTextField(*label, ombrelDefaultTextColor());
        // The label gets its width first and the button's layout runs next, because the label's x
        // read below is only right once that layout has placed it.
        label->setFixedWidth(label->sizeHint().width());
        if (QLayout* layout = ui_->presenceButton->layout()) {
            layout->activate();
        }
        // For a label placed at x = 24 and 60 wide, the button becomes 24 + 60 + 13 = 97 wide.
        const float width = static_cast<float>(label->x()) + static_cast<float>(label->width()) +
                            kPresenceButtonTrailing;
        ui_->presenceButton->setFixedWidth(static_cast<int>(width));
        ui_->presenceButton->clearBackground();
    });
}

// The status text.

void ContactsViewController::controlTextDidBeginEditing() {
    // Clears the hint as editing starts, so the user types into an empty field. The write comes
    // from code and emits no textEdited, so controlTextDidChange() does not put the hint straight
    // back.
    if (ui_->statusTextField->getText() == placeholderText()) {
        // The field takes no null text: an empty one.
        ui_->statusTextField->setText(QStringLiteral(""));
    }
}

void ContactsViewController::controlTextDidChange() {
    // Deleting the last character brings the hint back at once. With "a" deleted, the field shows
    // the placeholder fully selected, and typing "b" then leaves just "b".
    if (ui_->statusTextField->getText().isEmpty()) {
        ui_->statusTextField->setText(placeholderText());
        // Selected, so the next key replaces it rather than adding to it.
        if (auto* edit = qobject_cast<QLineEdit*>(ui_->statusTextField->textfield())) {
            edit->selectAll();
        }
    }
}

void ContactsViewController::controlTextDidEndEditing() {
    ombrel::ui::recolourTextField(*ui_->statusTextField->textfield(), ombrelDefaultTextColor());
    // The text is read before the placeholder may be written back, and the decision below uses
    // this copy. Both an empty field and an untouched placeholder count as an empty status, so the
    // hint itself is not sent as the user's status.
    const QString text = ui_->statusTextField->getText();
    if (text.isEmpty()) {
        ui_->statusTextField->setText(placeholderText());
    }
    const std::string status =
        text.isEmpty() || text == placeholderText() ? std::string() : text.toStdString();
    // Only a UserProfile can send its status, so for any other kind of profile, or none, the edit
    // stays on the screen. An unchanged status sends nothing: leaving an empty field when the
    // stored status is already empty makes no request.
    auto own = std::dynamic_pointer_cast<UserProfile>(profile_);
    if (own && own->status() != status) {
        own->setStatus(status);
        own->sendUpdateRequest(weakAs<KTAsyncRequestDelegate>());
    }
}

// Serves three kinds of watched object: the status line edit, the avatar and the contextual
// panels. It only observes, and passes every event on to the base class, so the widgets still
// handle their focus, hover and hide events themselves.
bool ContactsViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->statusTextField->textfield() && event->type() == QEvent::FocusIn) {
        // Only a click gives the field the focus; the window coming back, or a popup
        // closing, returns it to the user's editing.
        controlTextDidBeginEditing();
    } else if (watched == ui_->avatarView && ui_->avatarView->enabled()) {
        // The avatar's edit button shows while the pointer is over the avatar.
        if (event->type() == QEvent::Enter) {
            ui_->avatarEditButton->show();
        } else if (event->type() == QEvent::Leave) {
            ui_->avatarEditButton->hide();
        }
    } else if (event->type() == QEvent::Hide) {
        // A panel goes once it has sunk, often after it was forgotten here; its content
        // is the interface file's and is kept, unless another panel holds it by now.
        if (auto* panel = qobject_cast<PopupContextualViewColor*>(watched)) {
            QWidget* content = panel->contentView();
            // If the same button closes a panel and opens it again while the first one is still
            // sinking, the content already belongs to the new panel when the old one hides. The
            // parent test then fails and the content stays where it is on show.
            if (isContextualContent(content) && content->parentWidget() == panel) {
                content->hide();
                // Qt deletes child widgets with their parent, so the content has to leave the
                // panel before the panel is destroyed, or the next opening would use a dead
                // widget.
                content->setParent(ui_->contentsHolder);
            }
        }
    }
    return BaseViewController::eventFilter(watched, event);
}

// Presence.

void ContactsViewController::showPopoverAction() {
    if (!presenceListViewController_) {
        return;
    }
    // The popover is made at the first click and reused afterwards; only its size and position are
    // set again at each showing.
    if (!presencePopover_) {
        presencePopover_ = new Popover(this);
        presencePopover_->setContentView(presenceListViewController_);
    }
    // The picker is as wide as its widest localized name.
    presencePopover_->setContentSize(presenceListViewController_->size());
    QWidget* sender = ui_->presenceButton;
    presencePopover_->showRelativeToRect(sender->rect(), sender, Popover::Edge::MaxY);
}

bool ContactsViewController::isPresencePopoverShown() const {
    return presencePopover_ && presencePopover_->isShown();
}

void ContactsViewController::presenceListWantChangePresence(std::int32_t presence) {
    switch (presence) {
        case PresenceListViewCell::kLogOut:
        case PresenceListViewCell::kQuit: {
            // After this click: the log-out unloads and drops this screen, and the
            // picker with it.
            std::weak_ptr<BaseViewDelegate> shell = delegate();
            std::weak_ptr<ContactsViewController> self = weakAs<ContactsViewController>();
            // The timer's context is the application and not this screen, because the screen may
            // be destroyed by the very call being made. The weak pointers keep neither the shell
            // nor the screen alive while the callback waits.
            ombrel::ui::animations::after(QCoreApplication::instance(),
                                          std::chrono::milliseconds(0), [shell, self, presence] {
                                              auto navigation = shell.lock();
                                              if (!navigation) {
                                                  return;
                                              }
                                              if (presence == PresenceListViewCell::kLogOut) {
                                                  navigation->logout();
                                              } else {
                                                  navigation->quit();
                                              }
                                              // unload() clears profile_, so after a log-out that
                                              // unloaded this screen there is nothing left to
                                              // write to. The presence is stored only if the
                                              // screen and its profile are both still there.
                                              if (auto home = self.lock(); home && home->profile_) {
                                                  home->setProfilePresence(presence);
                                              }
                                          });
            break;
        }
        case PresenceListViewCell::kSeparator:
            break;
        default:
            // The user's own choice is what a later restore brings back.
            if (presenceSaved_ != 0) {
                presenceSaved_ = presence;
            }
            choosePresence(presence);
            break;
    }
    // Reached from every case, the separator included. Log-out and quit are put off to a later
    // turn, so the popover and the label still exist here.
    if (presencePopover_) {
        presencePopover_->performClose();
    }
    updatePresenceLabel();
}

// Shows the choice at once instead of waiting for the answer. A missing profile, the separator or
// the presence already set ends it early, so nothing is sent. Without a profile service the change
// stays local.
void ContactsViewController::choosePresence(std::int32_t presence) {
    if (!profile_ || presence == profile_->presence() ||
        presence == PresenceListViewCell::kSeparator) {
        return;
    }
    // Set before the request goes out, because the success handler reads it and has to find the
    // new value however soon it runs.
    futurePresence_ = presence;
    if (profileService) {
        profileService->changePresence(presence, weakAs<KTAsyncRequestDelegate>());
    }
    setType(presence);
    setProfilePresence(presence);
}

void ContactsViewController::setProfilePresence(std::int32_t presence) {
    if (profile_) {
        profile_->setPresence(presence);
    }
}

void ContactsViewController::goesToSleep() {
    if (!profile_) {
        return;
    }
    // Saved before the switch to away, which would otherwise be what gets saved. For a user who is
    // busy, busy is stored and away is set, and restorePresenceState() brings busy back. Calling
    // choosePresence() directly avoids the picker's path, which would overwrite the saved value.
    presenceSaved_ = profile_->presence();
    // Appearing offline stays so: away would show the user to everyone.
    if (presenceSaved_ != PresenceListViewCell::kAppearOffline) {
        choosePresence(PresenceListViewCell::kAway);
    }
    updatePresenceLabel();
}

void ContactsViewController::savePresence() {
    if (profile_) {
        presenceSaved_ = profile_->presence();
    }
}

void ContactsViewController::restorePresenceState() {
    // The saved value is not cleared after a restore. Later picks keep updating it, so another
    // restore brings back the latest choice; restoring a presence that is already set sends
    // nothing.
    if (presenceSaved_ != 0) {
        choosePresence(presenceSaved_);
        updatePresenceLabel();
    }
}

// Navigation.

void ContactsViewController::displaySettings(bool show) {
    // Like the other navigation methods below, this holds the delegate in a local shared_ptr for
    // the length of the call and does nothing when there is none.
    if (auto shell = navigation()) {
        shell->displaySettings(show);
    }
}

void ContactsViewController::editAvatar() {
    if (auto shell = navigation()) {
        shell->editAvatar();
    }
}

void ContactsViewController::displayImportContacts() {
    if (auto shell = navigation()) {
        shell->displayImportContacts();
    }
}

void ContactsViewController::scheduleACall() {
    if (auto shell = navigation()) {
        shell->displayScheduling();
    }
}

void ContactsViewController::showChat() {
    if (auto shell = navigation()) {
        shell->displayMeetingDetails(std::monostate{});
    }
}

void ContactsViewController::startACallAction() {
    // Starting a call only switches to the Contacts tab, where the user picks whom to call; no
    // conference is created here.
    if (tabView_) {
        tabView_->pushTabForTitle(QStringLiteral("Contacts"));
    }
}

void ContactsViewController::feedBackAction() {
    if (urlOpener_ && settings_) {
        urlOpener_->open(settings_->feedbackSite);
    }
}

void ContactsViewController::helpButtonAction() {
    if (urlOpener_ && settings_) {
        urlOpener_->open(settings_->helpPage);
    }
}

// Tabs and bars.

void ContactsViewController::tabChanged(NSButtonColor& button) {
    // Selecting Contacts or Recents also acknowledges the missed activities of the conferences
    // list, while selecting Scheduled leaves them as they are. A tag outside the three constants
    // changes nothing.
    switch (MyTabsView::tagOf(button)) {
        case kScheduledTab:
            pushTabBarWithView(ui_->tabBarConferencesList);
            break;
        case kContactsTab:
            pushTabBarWithView(ui_->tabBarContactsList);
            if (conferencesList_) {
                conferencesList_->acquitMissedActivities();
            }
            break;
        case kRecentsTab:
            pushTabBarWithView(ui_->tabBarActivitiesList);
            if (conferencesList_) {
                conferencesList_->acquitMissedActivities();
            }
            break;
        default:
            break;
    }
}

// Swaps the bar at the end of the container's layout for the given one. The old bar is parked, not
// deleted, since it comes back when its tab is selected again. Passing the bar already on show
// works too: it is taken out and put back.
void ContactsViewController::pushTabBarWithView(QWidget* bar) {
    QLayout* bars = ui_->tabsBarContainer->layout();
    if (QLayoutItem* shown = bars->count() > 0 ? bars->itemAt(bars->count() - 1) : nullptr) {
        // The widget is fetched before removeWidget(), which deletes the layout item that refers
        // to it.
        if (QWidget* previous = shown->widget()) {
            bars->removeWidget(previous);
            previous->hide();
            previous->setParent(ui_->contentsHolder);
        }
    }
    bar->setParent(ui_->tabsBarContainer);
    bars->addWidget(bar);
    // Needed even for a bar that was visible before, because setParent() hides a widget.
    bar->show();
    for (auto* button : bar->findChildren<NSButtonColor*>(Qt::FindDirectChildrenOnly)) {
        button->setTabBar();
    }
    // An open panel belongs to the bar just left. Closing it also gives that bar its controls back
    // if a picker had disabled them.
    hideContextualPopup();
}

// The contextual panel.

bool ContactsViewController::isContextualContent(const QWidget* content) const {
    // Lists the form's widgets that a panel may borrow. Content for a new panel has to be added
    // here, or eventFilter() won't take it back when the panel hides and it will go with the
    // panel.
    return content != nullptr &&
           (content == ui_->createGroupView || content == ui_->contactFilterView ||
            content == ui_->conferenceFilterView || content == ui_->contactsPickerContent ||
            content == ui_->favoritesPickerContent);
}

QWidget* ContactsViewController::contextualContent() const {
    return contextualPopup_ ? contextualPopup_->contentView() : nullptr;
}

TokensView* ContactsViewController::contactsTokensView() const {
    return ui_->contactsTokensView;
}

// Callers make sure that no panel is open first, as the pointer to an earlier one would be
// overwritten. The event filter is what later returns the content. If no panel could be made, the
// content is hidden and parked at once.
void ContactsViewController::showContextualPopup(QWidget* anchor, QWidget* content) {
    contextualPopup_ = PopupContextualViewColor::initForButton(anchor, content);
    if (contextualPopup_) {
        contextualPopup_->installEventFilter(this);
    } else {
        content->hide();
        content->setParent(ui_->contentsHolder);
    }
}

void ContactsViewController::hideContextualPopup() {
    if (!contextualPopup_) {
        return;
    }
    // Reads the content while the pointer is still set, to learn which bar to enable. The pointer
    // is then cleared without waiting for the panel to finish sinking, so a new one can open
    // straight away; eventFilter() collects the content later.
    enableBarOfPicker(contextualPopup_->contentView());
    contextualPopup_->hidePanel();
    contextualPopup_ = nullptr;
}

void ContactsViewController::enableBarOfPicker(QWidget* content) {
    if (content == ui_->contactsPickerContent) {
        enableSubViews(*ui_->tabBarContactsList);
    } else if (content == ui_->favoritesPickerContent) {
        enableSubViews(*ui_->tabBarActivitiesList);
    }
}

// Returns true when it closed something, which tells the caller to stop there. With the filter
// panel open, a click on the add-group button only closes the filters; a second click opens the
// group panel.
bool ContactsViewController::toggleOffContextualPopup() {
    if (!contextualPopup_) {
        return false;
    }
    hideContextualPopup();
    return true;
}

void ContactsViewController::addGroup() {
    if (toggleOffContextualPopup()) {
        return;
    }
    NSTextFieldColor* field = ui_->groupNameTextField;
    field->setBorder(1, ombrelLightGreyColor());
    field->setCornerRadius(0);
    field->setBackgroundColor(ombrelWhiteColor());
    field->setPlaceholder(QStringLiteral("group name"));
    field->setText(QStringLiteral(""));
    // The field is reused at each opening, so the rule is added only the first time and does not
    // pile up.
    if (field->validationTypes().empty()) {
        field->addValidationType(NSTextFieldColor::kValidateMinimumLength, QString(), 2);
    }
    field->setValidOnChange(true);
    field->setNotDisplayInternalErrors(true);
    field->setValidationDelegate(weakAs<NSTextFieldValidationDelegate>());
    // Done explicitly because clearing a field that is already empty emits no textChanged, and the
    // button would then keep its earlier state.
    ui_->createGroupButton->desactive();
    showContextualPopup(ui_->addGroupButton, ui_->createGroupView);
}

// Always accepts, leaving the verdict to the field's own rules; the call serves as a signal to
// refresh the create button. The status field shares this delegate and needs nothing done.
bool ContactsViewController::externValidationForTextField(NSTextFieldColor& field) {
    if (&field == ui_->groupNameTextField) {
        updateCreateGroupButton();
    }
    return true;
}

void ContactsViewController::updateCreateGroupButton() {
    // The limit of 2 matches the minimum length given to the field in addGroup(), and the two
    // should change together. "a" keeps the button inactive, "ab" activates it.
    if (ui_->groupNameTextField->getText().size() < 2) {
        ui_->createGroupButton->desactive();
    } else {
        ui_->createGroupButton->select();
    }
}

void ContactsViewController::addGroupAction() {
    if (contactsList_) {
        contactsList_->addGroup(ui_->groupNameTextField->getText().toStdString());
    }
    hideContextualPopup();
}

void ContactsViewController::filterOptions() {
    if (!toggleOffContextualPopup()) {
        showContextualPopup(ui_->contactFiltersButton, ui_->contactFilterView);
    }
}

void ContactsViewController::filterOptionsConf() {
    if (!toggleOffContextualPopup()) {
        showContextualPopup(ui_->conferenceFiltersButton, ui_->conferenceFilterView);
    }
}

void ContactsViewController::displayContactsPicker() {
    // Unlike the buttons' panels, this one does not toggle: if any panel is open, the request is
    // ignored. Once shown, it disables the contacts bar, which enableBarOfPicker() restores on
    // closing.
    if (contextualPopup_) {
        return;
    }
    showContextualPopup(ui_->tabsBarContainer, ui_->contactsPickerContent);
    disableSubViews(*ui_->tabBarContactsList);
}

void ContactsViewController::hideContactsPicker() {
    // Compares the content first, so a filter or group panel that happens to be open stays open.
    if (contextualContent() == ui_->contactsPickerContent) {
        hideContextualPopup();
    }
}

void ContactsViewController::showFavoritesDetails(const std::shared_ptr<Favorite>& /*favorite*/) {
    // Cleared even when a panel is already open, which cancels a pending hide. If a hide was asked
    // for and details are requested again before the delay ends, the timer finds false and leaves
    // the panel up.
    favoritesHideRequest_ = false;
    if (contextualPopup_) {
        return;
    }
    showContextualPopup(ui_->tabsBarContainer, ui_->favoritesPickerContent);
    disableSubViews(*ui_->tabBarActivitiesList);
}

void ContactsViewController::askHideFavoritesPicker() {
    favoritesHideRequest_ = true;
    const auto delay = settings_ ? settings_->favoritesHideDelay : std::chrono::milliseconds(200);
    // The delay, 200 ms without settings, gives showFavoritesDetails() time to withdraw the
    // request. The timer isn't stopped in that case; it fires and checks the flag.
    ombrel::ui::animations::after(this, delay, [this] { hideFavoritesPicker(); });
}

void ContactsViewController::hideFavoritesPicker() {
    if (!favoritesHideRequest_ || !contextualPopup_) {
        return;
    }
    contextualPopup_->hidePanel();
    contextualPopup_ = nullptr;
    enableSubViews(*ui_->tabBarActivitiesList);
}

void ContactsViewController::schedule() {
    // The contextual panel is closed first so that it doesn't stay open beside the screen popup.
    hideContextualPopup();
    displayPopupWithView(ui_->schedulePopupContent, QStringLiteral("Schedule a conference"));
}

void ContactsViewController::okAction() {
    hidePopup();
}

// The mute banner and the end of the session.

void ContactsViewController::mute(bool muted) {
    ui_->muteBanner->changeColor(ombrelRedColor());
    ui_->muteBanner->setCornerRadius(0);
    ui_->muteBanner->setBorder(1, ombrelLightGreyColor());
    ui_->muteBanner->setVisible(muted);
    // The height follows the visibility, 32 when muted and 0 otherwise, so the hidden banner keeps
    // no height of its own.
    ui_->muteBanner->setFixedHeight(muted ? kMuteBannerHeight : 0);
}

// The delegates go first, so no notification reaches a screen that is half taken down. The tab
// view is unloaded while the lists it was given still exist, then each list is unloaded and
// released.
void ContactsViewController::unload() {
    if (profile_) {
        profile_->removeDelegate(this);
    }
    if (activityManager) {
        activityManager->removeDelegate(this);
    }
    if (tabView_) {
        tabView_->unload();
    }
    for (PlaceholderScreen* list : {static_cast<PlaceholderScreen*>(meetingsList_.get()),
                                    static_cast<PlaceholderScreen*>(contactsList_.get()),
                                    static_cast<PlaceholderScreen*>(conferencesList_.get())}) {
        // A list whose factory gave nothing is null here and is skipped.
        if (list != nullptr) {
            list->unload();
        }
    }
    meetingsList_.reset();
    contactsList_.reset();
    conferencesList_.reset();
    // From here on the methods that test profile_ return early, so a presence change or header
    // update that comes late has no effect.
    profile_.reset();
    BaseViewController::unload();
}
