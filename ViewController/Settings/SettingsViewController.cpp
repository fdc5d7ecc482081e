/*
 * Drives the settings window: builds the tab strip when it is first needed, switches between the
 * listed tabs and a single one, and turns Apply and Cancel into calls on the tabs. The constructor
 * wires the buttons, awakeFromNib connects the tabs to the window, and each way of showing tabs
 * goes through constructTabs, so tabview_ exists before it is used. displayAllTabs also observes
 * resize notifications to reload the strip, and unload ends that.
 */
#include "ViewController/Settings/SettingsViewController.h"

#include "ViewController/Controls/MyTabsView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Placeholders/AudioSettingsViewController.h"
#include "ViewController/Settings/AuthentificationSettingsViewController.h"
#include "ViewController/Settings/NetworkSettingsViewController.h"
#include "ViewController/Settings/ProfileSettingsViewController.h"
#include "ViewController/Settings/VersionSettingsViewController.h"
#include "ViewController/Shell/NotificationCenter.h"
#include "ViewController/Theme/ThemeColors.h"
#include "ui_SettingsViewController.h"

#include <QLabel>

namespace {

// The titles double as lookup keys: push and pushOnly find a tab by title, and hideNetworkTab
// compares a button's text with kNetworkTab.
const QString kProfileTab = QStringLiteral("Profile");
const QString kAuthenticationTab = QStringLiteral("Authentication");
const QString kAudioTab = QStringLiteral("Audio");
const QString kVersionTab = QStringLiteral("Version");
const QString kNetworkTab = QStringLiteral("Network");
// As tall as the shortest main window.
constexpr int kHeight = 700;

}  // namespace

SettingsViewController::SettingsViewController()
    : ui_(std::make_unique<Ui::SettingsViewController>()) {
    resize(kWidth, kHeight);
    ui_->setupUi(contentView());
    titleTextField()->setText(QStringLiteral("Settings"));
    connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { pushCancel(); });
    connect(ui_->applyButton, &QPushButton::clicked, this, [this] { pushApply(); });
}

SettingsViewController::~SettingsViewController() {
    // Runs while the tab controllers still exist, since members are destroyed only after this
    // body.
    unload();
    // The tabs' views are the tabs': the tab view hands them back before it goes.
    delete tabview_.data();
}

// Works only while a std::shared_ptr owns the window, so it cannot be used in the constructor:
// shared_from_this would throw there.
std::weak_ptr<SettingsViewController> SettingsViewController::weakSelf() {
    return std::static_pointer_cast<SettingsViewController>(shared_from_this());
}

void SettingsViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    ui_->cancelButton->setBackgroundColor(ombrelMediumGreyColor());
    ui_->applyButton->select();
    // The button styling above is repeated on each call, the wiring of the tabs below happens
    // once.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    const std::shared_ptr<BaseSettingsViewController> tabs[] = {
        profileSettingsViewController_, authentificationSettingsViewController_,
        audioSettingsViewController_, versionSettingsViewController_,
        networkSettingsViewController_};
    for (const auto& tab : tabs) {
        // Passed as weak pointers: the window owns its tabs, and a strong pointer back would keep
        // both alive. Both delegates are set before the tab's own awakeFromNib runs.
        tab->setDelegate(weakSelf());
        tab->setPopupsDelegate(weakSelf());
        tab->awakeFromNib();
    }
}

// Builds the strip on the first call, or again if the view was deleted meanwhile, because the
// QPointer then reads null. Later calls only reload it.
void SettingsViewController::constructTabs() {
    if (!tabview_) {
        tabview_ = new MyTabsView(*ui_->tabsHost);
        tabview_->show();
        tabview_->addTabForViewController(profileSettingsViewController_, kProfileTab);
        tabview_->addTabForViewController(authentificationSettingsViewController_,
                                          kAuthenticationTab);
        tabview_->addTabForViewController(audioSettingsViewController_, kAudioTab);
        tabview_->addTabForViewController(versionSettingsViewController_, kVersionTab);
        tabview_->addTabForViewController(networkSettingsViewController_, kNetworkTab);
    }
    reloadTabs();
}

// Needs an existing tabview_. The hiding follows each reload, so that "Network" does not stay
// listed afterwards.
void SettingsViewController::reloadTabs() {
    tabview_->reloadTabs();
    hideNetworkTab();
}

void SettingsViewController::hideNetworkTab() {
    // Listed only when it is the one tab shown.
    if (tabview_ && !tabview_->onTabTitle()) {
        for (NSButtonColor* button : tabview_->tabButtons()) {
            if (button->text() == kNetworkTab) {
                button->hide();
            }
        }
    }
}

void SettingsViewController::displayAllTabs() {
    // Drops the observers of an earlier call. addObserver does not merge duplicates, so a second
    // display would otherwise reload the tabs twice for each notification.
    unload();
    update();
    auto& center = ombrel::ui::NotificationCenter::defaultCenter();
    for (const QString& name : {QStringLiteral("didResize"), QStringLiteral("endResize")}) {
        center.addObserver(this, name, [this] {
            if (tabview_) {
                reloadTabs();
            }
        });
    }
    observingResize_ = true;
    constructTabs();
    tabview_->displayAllsTab();
    // constructTabs already hid the button, but displayAllsTab has run since, so it is hidden once
    // more before "Audio" is selected.
    hideNetworkTab();
    push(kAudioTab);
}

void SettingsViewController::push(const QString& title) {
    constructTabs();
    tabview_->pushTabForTitle(title);
}

// Unlike displayAllTabs, registers no resize observers; those of an earlier displayAllTabs stay
// until unload.
void SettingsViewController::pushOnly(const QString& title) {
    constructTabs();
    tabview_->displayOnlyTabForTitle(title);
}

QString SettingsViewController::selectedTabTitle() const {
    return tabview_ && tabview_->currentButton() ? tabview_->currentButton()->text() : QString();
}

// The first check that matches ends the method, with the window still open. With both a profile
// edit and an unsent password change, the press starts the profile update and does not reach
// requieredAttention.
void SettingsViewController::pushApply() {
    audioSettingsViewController_->stopAllTests();
    if (profileSettingsViewController_->isChanged() ||
        profileSettingsViewController_->profileHasChanged()) {
        // The tab closes the window once its save went through.
        profileSettingsViewController_->startProfileUpdating();
        return;
    }
    if (authentificationSettingsViewController_->isChanged()) {
        authentificationSettingsViewController_->requieredAttention();
        return;
    }
    closeWindow();
}

void SettingsViewController::pushCancel() {
    audioSettingsViewController_->stopAllTests();
    if (authentificationSettingsViewController_->isChanged()) {
        authentificationSettingsViewController_->clean();
    }
    hidePopup();
    closeWindow();
}

// The window does not hide itself: it asks its delegate to, and without a delegate nothing
// happens.
void SettingsViewController::closeWindow() {
    if (auto navigation = delegate()) {
        navigation->displaySettings(false);
    }
}

// Can be called repeatedly, as displayAllTabs and the destructor do: observingResize_ skips the
// removal when nothing is registered. The profile tab is tested for null because the destructor
// may run before it was injected.
void SettingsViewController::unload() {
    if (observingResize_) {
        auto& center = ombrel::ui::NotificationCenter::defaultCenter();
        for (const QString& name : {QStringLiteral("beginResize"), QStringLiteral("didResize"),
                                    QStringLiteral("endResize")}) {
            center.removeObserver(this, name);
        }
        observingResize_ = false;
    }
    if (profileSettingsViewController_) {
        profileSettingsViewController_->unload();
    }
}

// This and the two device methods below hand over to the audio tab, which must have been injected.
void SettingsViewController::refreshDevices() {
    audioSettingsViewController_->displayRinging();
}

void SettingsViewController::devicesDidChangeAdd() {
    audioSettingsViewController_->devicesDidChangeAdd();
}

void SettingsViewController::devicesDidChangeRemove() {
    audioSettingsViewController_->devicesDidChangeRemove();
}

NSButtonColor* SettingsViewController::cancelButton() const {
    return ui_->cancelButton;
}

NSButtonColor* SettingsViewController::applyButton() const {
    return ui_->applyButton;
}
