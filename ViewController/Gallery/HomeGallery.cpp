/*
 * Builds sample pages of the home screen, the group picker and the incoming-call popup, and
 * registers a function that makes each one under a screenshot name. A home page is a HomePage: its
 * constructor sets up a core and Ada's profile, and its step, run shortly after the page is shown,
 * drives the live screen to a tab, a popover, a panel or the mute banner. The picker and the call
 * popup need no step and are filled in while they are built. Pages that need a core each make
 * their own, so changes made for one sample don't reach another.
 */
#include "ViewController/Avatar/AvatarViewController.h"
#include "ViewController/Conference/InvitationForConferenceViewController.h"
#include "ViewController/Contacts/ContactsViewController.h"
#include "ViewController/Contacts/GroupListViewController.h"
#include "ViewController/Controls/MyTabsView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Gallery/GalleryPage.h"
#include "ViewController/Gallery/SampleCore.h"
#include "ViewController/Gallery/ScreenshotRegistry.h"
#include "ViewController/Shell/Animations.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/Contact.h"
#include "core/model/Group.h"
#include "core/model/GroupId.h"
#include "core/model/Invitation.h"
#include "core/model/Profile.h"
#include "core/model/UserProfile.h"
#include "platform/di/Container.h"
#include "toolkit/KTGUID.h"

#include <QLabel>
#include <QVBoxLayout>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ombrel::ui {
namespace {

using namespace std::chrono_literals;

// The home screen of "Ada", 300 wide as in the main window, with a step of its own
// once it shows.
class HomePage : public QWidget {
  public:
    explicit HomePage(std::function<void(ContactsViewController&)> step = {})
        : core_(makeSampleCore()), step_(std::move(step)) {
        home_ = KTBaseViewController::make<ContactsViewController>(*core_);
        auto profile = core_->object<UserProfile>();
        profile->setNickName("Ada");
        profile->setFirstName("Ada");
        profile->setLastName("Lovelace");
        profile->setPresence(1);
        home_->setProfile(profile);
        // With no margins in the layout, taking over the screen's size leaves the screen at the
        // size it came with.
        resize(home_->size());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(home_.get());
    }
    // The layout made the screen a child of this page, and QWidget's destructor deletes its
    // children, while home_ holds the same object. Taking it out of the layout and clearing its
    // parent first leaves home_ as the owner here, so that it isn't deleted twice.
    ~HomePage() override {
        home_->unload();
        layout()->removeWidget(home_.get());
        home_->setParent(nullptr);
        home_.reset();
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // The default step is an empty function, and calling one would throw. A page that is shown
        // again runs its step again.
        if (step_) {
            // Once the window system has placed the page.
            animations::after(this, 100ms, [this] { step_(*home_); });
        }
    }

  private:
    // Declared before home_ and so destroyed after it, since the screen was made from this
    // container.
    std::shared_ptr<platform::di::Container> core_;
    std::shared_ptr<ContactsViewController> home_;
    std::function<void(ContactsViewController&)> step_;
};

// Searches the whole tree below the screen by type and object name, and gives null when nothing
// matches. createGroup uses the result at once, so its names must be those that the screen gives
// its widgets.
template <typename Part>
Part* part(ContactsViewController& home, const char* name) {
    return home.findChild<Part*>(name);
}

void selectTab(ContactsViewController& home, const char* title) {
    home.tabView()->pushTabForTitle(QString::fromLatin1(title));
}

// The step keeps the pointer, not the text, and runs long after this function has returned. The
// string behind tab must outlive the page, as the literals passed at registration do.
std::unique_ptr<QWidget> homeOn(const char* tab) {
    return std::make_unique<HomePage>(
        [tab](ContactsViewController& home) { selectTab(home, tab); });
}

std::unique_ptr<QWidget> presencePicker() {
    return std::make_unique<HomePage>(
        [](ContactsViewController& home) { home.showPopoverAction(); });
}

std::unique_ptr<QWidget> createGroup() {
    return std::make_unique<HomePage>([](ContactsViewController& home) {
        // The order is a user's: the tab, the add button, then the name. The text is set from
        // code, so updateCreateGroupButton is called after it to let the button follow.
        selectTab(home, "Contacts");
        part<NSButtonColor>(home, "addGroupButton")->click();
        part<NSTextFieldColor>(home, "groupNameTextField")->setText("Family");
        home.updateCreateGroupButton();
    });
}

std::unique_ptr<QWidget> muted() {
    return std::make_unique<HomePage>([](ContactsViewController& home) { home.mute(true); });
}

std::unique_ptr<QWidget> groupPicker() {
    auto page = std::make_unique<GalleryPage>(260, 150);
    page->heading("GroupListViewController", 16, 12);
    // The page is the picker's parent and deletes it, so the plain pointer needs no owner.
    auto* picker = new GroupListViewController(page.get());
    picker->move(16, 40);
    std::vector<std::shared_ptr<Group>> groups;
    for (auto [name, kind] : {std::pair{"DefaultGroup", 0}, std::pair{"Family", 5},
                              std::pair{"Rowing club", 5}, std::pair{"Work", 5}}) {
        auto group = std::make_shared<Group>();
        group->setName(name);
        // Kind 0 goes without a GUID, and each group of kind 5 gets a fresh one, so "Family" and
        // "Work" differ by id as well as by name.
        group->setGroupId(
            GroupId::withKind(kind, kind == 0 ? std::nullopt : std::optional(KTGUID::random())));
        groups.push_back(std::move(group));
    }
    // Index 1 is "Family", the second name in the list above; reordering that list changes which
    // group is current.
    picker->setSelectedGroup(groups[1]);
    picker->setGroupsArray(groups);
    return page;
}

// The incoming-call popup's panel on a grey page, from "Grace", who is among the
// contacts already.
class IncomingCallPage : public GalleryPage {
  public:
    explicit IncomingCallPage(std::int32_t conferenceType)
        : GalleryPage(360, 190), core_(makeSampleCore()) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ombrelUltraLightGreyColor());
        setPalette(palette);
        // The invitation names its inviter only by this random id, so the name and the avatar come
        // from the contact and the profile passed in by hand further down.
        const KTGUID inviter = KTGUID::random();
        popup_ = KTBaseViewController::make<InvitationForConferenceViewController>(*core_);
        auto invitation = core_->object<Invitation>();
        invitation->setConferenceId(KTGUID::random());
        invitation->setInviter(inviter);
        auto info = core_->object<ConferenceInfo>();
        info->setConferenceType(conferenceType);
        invitation->setConferenceInfo(info);
        popup_->setConferenceInvitation(invitation);
        QWidget* panel = popup_->view();
        // Only the view moves into this page; the popup object itself stays with popup_.
        panel->setParent(this);
        panel->move(16, 16);
        auto grace = core_->object<Contact>();
        grace->setNickName("Grace");
        auto profile = core_->object<Profile>();
        profile->setFirstName("Grace");
        profile->setLastName("Hopper");
        popup_->updateContactInformation(grace);
        // The profile goes in before the thumbnail is loaded, so that the load finds Grace
        // Hopper's names there.
        popup_->avatarViewController()->setProfile(profile);
        popup_->avatarViewController()->loadThumbnailAvatarView();
    }
    // The popup's panel is a child of this page. Closing and releasing the popup here comes before
    // QWidget's destructor deletes the children that are left, and while the core still exists.
    ~IncomingCallPage() override {
        popup_->close();
        popup_.reset();
    }

  private:
    std::shared_ptr<platform::di::Container> core_;
    std::shared_ptr<InvitationForConferenceViewController> popup_;
};

}  // namespace

void registerHomeGallery(ScreenshotRegistry& registry) {
    registry.add("home-recents", "the home screen of Ada on the Recents tab, with its bar",
                 [] { return homeOn("Recents"); });
    registry.add("home-contacts", "the home screen on the Contacts tab, with its bar",
                 [] { return homeOn("Contacts"); });
    registry.add("home-scheduled", "the home screen on the Scheduled tab, with its bar",
                 [] { return homeOn("Scheduled"); });
    registry.add("home-presence-picker", "the presence picker in its popover", presencePicker);
    registry.add("home-create-group", "the create-group panel with a name typed", createGroup);
    registry.add("home-muted", "the home screen with the mute banner", muted);
    registry.add("picker-groups", "the group picker, the current group greyed", groupPicker);
    // The two call entries differ only in the conference type they pass, 0 here and 2 for the
    // scheduled call.
    registry.add("incoming-call", "the incoming-call popup for a call",
                 [] { return std::make_unique<IncomingCallPage>(0); });
    registry.add("incoming-scheduled-call", "the incoming-call popup for a scheduled call",
                 [] { return std::make_unique<IncomingCallPage>(2); });
}

}  // namespace ombrel::ui
