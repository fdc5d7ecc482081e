#pragma once

#include "ViewController/Settings/BaseSettingsViewController.h"
#include "core/services/ManifestService.h"
#include "platform/urlopener/UrlOpener.h"

#include <QPointer>

#include <memory>

class NSButtonColor;
class QLabel;

namespace Ui {
class VersionSettingsViewController;
class VersionUpdatePopup;
}  // namespace Ui

// The "Version" tab: the build's version and, on request, the manifest's current
// version, compared part by part as numbers (the gate of the log-in's manifest
// check): a newer one is offered for download in a popup.
class VersionSettingsViewController : public BaseSettingsViewController {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<VersionSettingsViewController>& in) {
        in.inherit<BaseSettingsViewController>();
        in.property("manifestService", &VersionSettingsViewController::manifestService_);
        in.property("urlOpener", &VersionSettingsViewController::urlOpener_);
    }

    VersionSettingsViewController();
    ~VersionSettingsViewController() override;

    void awakeFromNib() override;

    void checkVersionAction();
    void cancel();
    void download();

    // The popup's content and its parts.
    QWidget* updatePopupContent() const { return updatePopupContent_; }
    QLabel* titleLabel() const;
    QLabel* textLabel() const;
    NSButtonColor* cancelButton() const;
    NSButtonColor* downloadButton() const;
    QLabel* versionLabel() const;
    NSButtonColor* checkButton() const;

  private:
    // The download button's action: the download, or the popup's close.
    enum class DownloadAction { Download, Close };

    std::unique_ptr<Ui::VersionSettingsViewController> ui_;
    std::unique_ptr<Ui::VersionUpdatePopup> popupUi_;
    QPointer<QWidget> updatePopupContent_;
    QString downloadTitle_;
    DownloadAction downloadAction_ = DownloadAction::Download;
    std::shared_ptr<ManifestService> manifestService_;
    std::shared_ptr<platform::urlopener::UrlOpener> urlOpener_;
};
