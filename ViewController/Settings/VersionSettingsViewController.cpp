/*
 * Shows the build's version and, when the check button is pressed, compares it with the version
 * the manifest service reports. Both outcomes use one popup content, built once in the constructor
 * and handed to the popups delegate after its texts are set. downloadAction_ carries the outcome
 * from the check to the later click on the popup's main button.
 */
#include "ViewController/Settings/VersionSettingsViewController.h"

#include "ViewController/Controls/NSButtonColor.h"
#include "core/services/ManifestSettings.h"
#include "core/services/VersionGate.h"
#include "platform/log/Log.h"
#include "ui_VersionSettingsViewController.h"
#include "ui_VersionUpdatePopup.h"

#include <QLabel>

namespace {
constexpr std::string_view kTag = "VersionSettings";
}  // namespace

VersionSettingsViewController::VersionSettingsViewController()
    : ui_(std::make_unique<Ui::VersionSettingsViewController>()),
      popupUi_(std::make_unique<Ui::VersionUpdatePopup>()) {
    ui_->setupUi(this);
    // The popup's content belongs to the tab and is lent to each popup.
    updatePopupContent_ = new QWidget(this);
    popupUi_->setupUi(updatePopupContent_);
    updatePopupContent_->hide();
    // Keeps the label from the form, because a check without an update overwrites it with "Ok" and
    // a later one has to restore it.
    downloadTitle_ = popupUi_->downloadButton->text();
    connect(ui_->checkButton, &QPushButton::clicked, this, [this] { checkVersionAction(); });
    connect(popupUi_->cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    // Connected once; the action is read at the moment of the click, so a new check only has to
    // change downloadAction_.
    connect(popupUi_->downloadButton, &QPushButton::clicked, this, [this] {
        if (downloadAction_ == DownloadAction::Download) {
            download();
        } else {
            cancel();
        }
    });
}

// Defined here, where the Ui classes are complete: the header only declares them, and the
// unique_ptr members need the full types to delete them.
VersionSettingsViewController::~VersionSettingsViewController() = default;

void VersionSettingsViewController::awakeFromNib() {
    BaseSettingsViewController::awakeFromNib();
    ui_->checkButton->select();
    ui_->protocolVersionLabel->hide();
    ui_->versionSoftwareState->setText(QStringLiteral("No update found"));
    // Without a manifest service or its settings the version is empty and the label ends after "UI
    // version: ".
    const std::string version = manifestService_ && manifestService_->settings
                                    ? manifestService_->settings->buildVersion
                                    : std::string();
    ui_->UIVersionLabel->setText(
        QStringLiteral("UI version: %1").arg(QString::fromStdString(version)));
}

void VersionSettingsViewController::checkVersionAction() {
    // Requires manifestService_ and its settings, which are dereferenced directly here.
    const std::string version = manifestService_->settings->buildVersion;
    const std::optional<std::string> offered = manifestService_->currentVersion();
    platform::log::info(kTag, "version:" + version);
    platform::log::info(kTag, "newversion:" + offered.value_or("(null)"));
    // Part by part as numbers, so that 1.10 is newer than 1.9; no manifest offers none.
    const bool newer = offered && !offered->empty() && !buildVersionMeetsMinimal(version, *offered);
    // With build 1.9 and 1.10 on offer, the build does not meet the offer and this branch runs. An
    // equal, older, empty or absent offer takes the other one.
    if (newer) {
        popupUi_->titleLabel->setText(QStringLiteral("Update available"));
        popupUi_->textLabel->setText(QStringLiteral(
            "A new version of Ombrel is available. Please click to download and update Ombrel."));
        popupUi_->downloadButton->setStringValue(downloadTitle_);
        downloadAction_ = DownloadAction::Download;
        popupUi_->cancelButton->show();
    } else {
        popupUi_->titleLabel->setText(QStringLiteral("No version available"));
        popupUi_->textLabel->setText(QStringLiteral("Your app is up-to-date."));
        popupUi_->downloadButton->setStringValue(QStringLiteral("Ok"));
        // Changes together with the label, so that the button does what it says. Cancel is hidden
        // below because "Ok" already calls cancel().
        downloadAction_ = DownloadAction::Close;
        popupUi_->cancelButton->hide();
    }
    popupUi_->cancelButton->unselect();
    popupUi_->downloadButton->select();
    // The texts and the visible buttons have just changed, so the size is computed anew. Width and
    // height are widened separately: a hint of 300x90 with a minimum of 320x80 gives 320x90.
    updatePopupContent_->resize(
        updatePopupContent_->sizeHint().expandedTo(updatePopupContent_->minimumSize()));
    if (auto popups = popupsDelegate()) {
        popups->displayPopupWithView(updatePopupContent_);
    }
}

void VersionSettingsViewController::cancel() {
    if (auto popups = popupsDelegate()) {
        popups->hidePopup();
    }
}

void VersionSettingsViewController::download() {
    // The opener takes web addresses only: the manifest is outside input.
    if (auto address = manifestService_->getAppStoreURL(); address && urlOpener_) {
        urlOpener_->open(*address);
    }
    // Reached with or without an address to open, so the popup closes either way.
    cancel();
}

QLabel* VersionSettingsViewController::titleLabel() const {
    return popupUi_->titleLabel;
}

QLabel* VersionSettingsViewController::textLabel() const {
    return popupUi_->textLabel;
}

NSButtonColor* VersionSettingsViewController::cancelButton() const {
    return popupUi_->cancelButton;
}

NSButtonColor* VersionSettingsViewController::downloadButton() const {
    return popupUi_->downloadButton;
}

QLabel* VersionSettingsViewController::versionLabel() const {
    return ui_->UIVersionLabel;
}

NSButtonColor* VersionSettingsViewController::checkButton() const {
    return ui_->checkButton;
}
