/*
 * Gives the settings tabs a common look and lets a tab close its window through the delegate. The
 * styling pass sees only children that already exist, so a subclass calls setupUi in its
 * constructor and this awakeFromNib before its own set-up.
 */
#include "ViewController/Settings/BaseSettingsViewController.h"

#include "ViewController/Controls/CustomButtonCells.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Settings/SettingsViewController.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QLabel>
#include <QPalette>

BaseSettingsViewController::BaseSettingsViewController() = default;

BaseSettingsViewController::~BaseSettingsViewController() = default;

void BaseSettingsViewController::awakeFromNib() {
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (auto* field = qobject_cast<NSTextFieldColor*>(child)) {
            // The theme goes on first, so that the border, font and corner values set after it
            // have the last word.
            Theme::applyDefaultThemeForTextField(*field->textfield());
            field->setFocusRingType(NSTextFieldColor::FocusRing::None);
            field->setBorder(1, ombrelLightGreyColor());
            field->setFont(Theme::familyFontOfSize(13));
            field->setCornerRadius(0);
        } else if (auto* label = qobject_cast<QLabel*>(child)) {
            ombrel::ui::recolourTextField(*label, ombrelDefaultTextColor());
            label->setFont(Theme::boldDefaultFontOfSize(14));
        } else if (auto* checkbox = qobject_cast<CustomCheckboxCell*>(child)) {
            checkbox->setTextColor(ombrelDefaultTextColor());
        } else if (auto* radio = qobject_cast<CustomRadioCell*>(child)) {
            radio->setTextColor(ombrelDefaultTextColor());
        }
    }
}

void BaseSettingsViewController::closeWindowSoon() {
    ombrel::ui::animations::after(this, std::chrono::milliseconds(0), [this] {
        // The weak pointer is locked when the queued call runs, not when it is queued. If the
        // window has gone by then, nothing happens.
        if (auto shown = delegate_.lock()) {
            shown->pushCancel();
        }
    });
}
