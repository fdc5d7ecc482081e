/*
 * Shows one e-mail address with its status, and puts two action buttons in place of the status
 * while the pointer is over the row. setEmail fills the row and passes on to setValidated, which
 * picks the status and the button titles. The Qt enter and leave events lead to mouseEntered and
 * mouseExited, which swap the two views. The default address keeps its status and is offered no
 * buttons.
 */
#include "ViewController/Settings/ProfileSettingsCellView.h"

#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Layout/DisableSubsAdditions.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Email.h"
#include "ui_ProfileSettingsCellView.h"

#include <QLabel>
#include <QPalette>

ProfileSettingsCellView::ProfileSettingsCellView(QWidget* parent)
    : TableCellView(parent), ui_(std::make_unique<Ui::ProfileSettingsCellView>()) {
    ui_->setupUi(this);
    // Makes Qt repaint the row when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    ui_->emailTitle->setFont(Theme::defaultFontOfSize(13));
    ui_->emailStatus->setFont(Theme::defaultFontOfSize(12));
    for (NSButtonColor* button : {ui_->primaryButton, ui_->secondaryButton}) {
        button->setFont(Theme::familyFontOfSize(12));
    }
    ui_->emailStatusToolsView->hide();
}

ProfileSettingsCellView::~ProfileSettingsCellView() = default;

// A null email is stored, but the labels keep their former text; the other methods test email_
// before they use it.
void ProfileSettingsCellView::setEmail(std::shared_ptr<Email> email) {
    email_ = std::move(email);
    if (!email_) {
        return;
    }
    ui_->emailTitle->setText(QString::fromStdString(email_->email()));
    ombrel::ui::recolourTextField(*ui_->emailTitle, ombrelDefaultTextColor());
    setValidated(email_->validated());
}

// Being the default wins over the validation state in the status text. A validated address that is
// not the default has an empty status and "Set as Default"; one not yet validated has the
// activation text and "Resend validation". The Email itself is not changed.
void ProfileSettingsCellView::setValidated(bool validated) {
    validated_ = validated;
    ui_->emailStatusToolsView->hide();
    ui_->secondaryButton->setStringValue(QStringLiteral("Remove"));
    ui_->primaryButton->setStringValue(validated ? QStringLiteral("Set as Default")
                                                 : QStringLiteral("Resend validation"));
    if (email_ && email_->isDefault()) {
        ui_->emailStatus->setText(QStringLiteral("Default"));
        ombrel::ui::recolourTextField(*ui_->emailStatus, ombrelGreenColor());
    } else if (validated) {
        ui_->emailStatus->setText(QString());
    } else {
        ui_->emailStatus->setText(
            ombrel::ui::localizedString(QStringLiteral("resend_activation_mail_title_key")));
        ombrel::ui::recolourTextField(*ui_->emailStatus, ombrelDefaultTextColor());
    }
}

void ProfileSettingsCellView::mouseEntered() {
    enableSubViews(*ui_->emailStatusToolsView);
    for (NSButtonColor* button : {ui_->primaryButton, ui_->secondaryButton}) {
        button->clearBackground();
    }
    ui_->secondaryButton->setColor(ombrelRedColor());
    // A resent validation stays inactive.
    ui_->primaryButton->setColor(ui_->primaryButton->isDesactivated() ? ombrelLightGreyColor()
                                                                      : ombrelDefaultTextColor());
    if (email_ && !email_->isDefault()) {
        ui_->emailStatusToolsView->show();
        // Made transparent rather than hidden, so the label keeps its place in the layout.
        ombrel::ui::setViewAlpha(*ui_->emailStatus, 0);
    }
}

// Also runs for a default address, where it changes nothing: the tools are already hidden and the
// status is opaque.
void ProfileSettingsCellView::mouseExited() {
    ui_->emailStatusToolsView->hide();
    ombrel::ui::setViewAlpha(*ui_->emailStatus, 1);
}

// The event handlers only forward, so the hover look can also be set by calling mouseEntered and
// mouseExited without an event.
void ProfileSettingsCellView::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    mouseEntered();
}

void ProfileSettingsCellView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    mouseExited();
}

QLabel* ProfileSettingsCellView::emailTitle() const {
    return ui_->emailTitle;
}

QLabel* ProfileSettingsCellView::emailStatus() const {
    return ui_->emailStatus;
}

QWidget* ProfileSettingsCellView::emailStatusToolsView() const {
    return ui_->emailStatusToolsView;
}

NSButtonColor* ProfileSettingsCellView::primaryButton() const {
    return ui_->primaryButton;
}

NSButtonColor* ProfileSettingsCellView::secondaryButton() const {
    return ui_->secondaryButton;
}
