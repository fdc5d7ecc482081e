#pragma once

#include <QColor>

class QWidget;

// Recolours the text of a control without touching its other looks, as screens and
// panels do with the controls placed in them: a button's whole title, or the text of a
// label or text field. Answers whether the widget was such a control.
namespace ombrel::ui {

bool recolourButtonTitle(QWidget& control, const QColor& color);
bool recolourTextField(QWidget& control, const QColor& color);

}  // namespace ombrel::ui
