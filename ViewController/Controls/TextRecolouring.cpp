/*
 * Sets the text colour of a widget known just by its base class: qobject_cast finds the concrete
 * type, and an unsuitable one gets false and stays unchanged.
 */
#include "ViewController/Controls/TextRecolouring.h"

#include "ViewController/Controls/NSButtonColor.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace ombrel::ui {

bool recolourButtonTitle(QWidget& control, const QColor& color) {
    // Tried before the general button branch, so that this class takes the colour through its own
    // setter, not the palette.
    if (auto* button = qobject_cast<NSButtonColor*>(&control)) {
        button->setTextColor(color);
        button->update();
        return true;
    }
    if (qobject_cast<QAbstractButton*>(&control) != nullptr) {
        QPalette palette = control.palette();
        palette.setColor(QPalette::ButtonText, color);
        control.setPalette(palette);
        control.update();
        return true;
    }
    return false;
}

bool recolourTextField(QWidget& control, const QColor& color) {
    if (qobject_cast<QLabel*>(&control) == nullptr &&
        qobject_cast<QLineEdit*>(&control) == nullptr) {
        return false;
    }
    QPalette palette = control.palette();
    // QLabel draws its text with WindowText and QLineEdit with Text, so both roles are set.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    control.setPalette(palette);
    return true;
}

}  // namespace ombrel::ui
