/*
 * Passes an enabled flag down a widget tree, depth first. Each child is offered the flag by its
 * type, and the walk goes on below it whatever the answer, so controls inside plain containers are
 * reached too.
 */
#include "ViewController/Layout/DisableSubsAdditions.h"

#include "ViewController/Controls/MyBox.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSViewColor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace ombrel::ui {

bool setEnabledWhenAnswered(QWidget& view, bool enabled) {
    // QWidget::setEnabled is not virtual, so the call goes through the cast type to reach a
    // setEnabled the class itself declares. These types therefore come before the general Qt ones.
    if (auto* field = qobject_cast<NSTextFieldColor*>(&view)) {
        field->setEnabled(enabled);
        return true;
    }
    if (auto* coloured = qobject_cast<NSViewColor*>(&view)) {
        coloured->setEnabled(enabled);
        return true;
    }
    if (auto* box = qobject_cast<MyBox*>(&view)) {
        box->setEnabled(enabled);
        return true;
    }
    if (qobject_cast<QAbstractButton*>(&view) || qobject_cast<QLineEdit*>(&view) ||
        qobject_cast<QLabel*>(&view) || qobject_cast<QAbstractSlider*>(&view) ||
        qobject_cast<QAbstractSpinBox*>(&view) || qobject_cast<QComboBox*>(&view) ||
        qobject_cast<QAbstractItemView*>(&view)) {
        view.setEnabled(enabled);
        return true;
    }
    return false;
}

}  // namespace ombrel::ui

void setSubViewsEnabled(QWidget& view, bool enabled) {
    const auto children = view.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // A child that is a window of its own, such as a dialog, is skipped with everything below
        // it.
        if (child->isWindow()) {
            continue;
        }
        ombrel::ui::setEnabledWhenAnswered(*child, enabled);
        setSubViewsEnabled(*child, enabled);
        child->update();
    }
}

void disableSubViews(QWidget& view) {
    setSubViewsEnabled(view, false);
}

void enableSubViews(QWidget& view) {
    setSubViewsEnabled(view, true);
}
