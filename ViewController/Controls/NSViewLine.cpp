/*
 * Both constructors only preset the base view, with square corners and a fill that callers can
 * still change later.
 */
#include "ViewController/Controls/NSViewLine.h"

#include "ViewController/Theme/ThemeColors.h"

NSViewLine::NSViewLine(QWidget* parent) : NSViewColor(parent) {
    changeColor(ombrelLightGreyColor());
    setCornerRadius(0);
}

NSViewLine::NSViewLine(const QRect& frame, QWidget* parent) : NSViewColor(frame, parent) {
    changeColor(ombrelDarkGreyColor());
    setCornerRadius(0);
}
