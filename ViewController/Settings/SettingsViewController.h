#pragma once

#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Controls/MyTabsView.h"
#include "ViewController/Placeholders/AudioSettingsViewController.h"
#include "ViewController/Settings/AuthentificationSettingsViewController.h"
#include "ViewController/Settings/NetworkSettingsViewController.h"
#include "ViewController/Settings/ProfileSettingsViewController.h"
#include "ViewController/Settings/VersionSettingsViewController.h"
#include "platform/di/Injections.h"

#include <QPointer>
#include <QString>

#include <memory>

class NSButtonColor;

namespace Ui {
class SettingsViewController;
}

// The settings window of the side area: a tab view with "Profile", "Authentication",
// "Audio" and "Version", and Cancel and Apply. Apply saves the profile tab's edits
// or points at an unsent password change; the e-mail actions, the password change
// and the options take effect at once in their tabs. The network settings are a
// fifth tab, "Network", which the window shows alone (pushOnly) and never lists
// among the four. The application makes the window once and keeps it.
class SettingsViewController : public BaseViewController {
    Q_OBJECT

  public:
    static constexpr int kWidth = 560;

    static void declareInjections(platform::di::Injections<SettingsViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("profileSettingsViewController",
                    &SettingsViewController::profileSettingsViewController_);
        in.property("authentificationSettingsViewController",
                    &SettingsViewController::authentificationSettingsViewController_);
        in.property("audioSettingsViewController",
                    &SettingsViewController::audioSettingsViewController_);
        in.property("versionSettingsViewController",
                    &SettingsViewController::versionSettingsViewController_);
        in.property("networkSettingsViewController",
                    &SettingsViewController::networkSettingsViewController_);
    }

    SettingsViewController();
    ~SettingsViewController() override;

    void awakeFromNib() override;

    void constructTabs();
    // Every tab, "Audio" selected.
    void displayAllTabs();
    void push(const QString& title);
    void pushOnly(const QString& title);
    void pushApply();
    void pushCancel();
    void unload() override;
    void refreshDevices();
    void devicesDidChangeAdd();
    void devicesDidChangeRemove();

    MyTabsView* tabview() const { return tabview_; }
    // The title of the selected tab; empty before the first.
    QString selectedTabTitle() const;
    NSButtonColor* cancelButton() const;
    NSButtonColor* applyButton() const;

    const std::shared_ptr<ProfileSettingsViewController>& profileSettingsViewController() const {
        return profileSettingsViewController_;
    }
    const std::shared_ptr<AuthentificationSettingsViewController>&
    authentificationSettingsViewController() const {
        return authentificationSettingsViewController_;
    }
    const std::shared_ptr<AudioSettingsViewController>& audioSettingsViewController() const {
        return audioSettingsViewController_;
    }
    const std::shared_ptr<VersionSettingsViewController>& versionSettingsViewController() const {
        return versionSettingsViewController_;
    }
    const std::shared_ptr<NetworkSettingsViewController>& networkSettingsViewController() const {
        return networkSettingsViewController_;
    }

  private:
    std::weak_ptr<SettingsViewController> weakSelf();
    void reloadTabs();
    void hideNetworkTab();
    void closeWindow();

    std::unique_ptr<Ui::SettingsViewController> ui_;
    QPointer<MyTabsView> tabview_;
    bool loaded_ = false;
    bool observingResize_ = false;
    std::shared_ptr<ProfileSettingsViewController> profileSettingsViewController_;
    std::shared_ptr<AuthentificationSettingsViewController> authentificationSettingsViewController_;
    std::shared_ptr<AudioSettingsViewController> audioSettingsViewController_;
    std::shared_ptr<VersionSettingsViewController> versionSettingsViewController_;
    std::shared_ptr<NetworkSettingsViewController> networkSettingsViewController_;
};
