/*
 * Gives the view square corners and its border; the frame constructor delegates, so both ways look
 * the same.
 */
#include "ViewController/Controls/MyClipView.h"

#include "ViewController/Theme/ThemeColors.h"

MyClipView::MyClipView(QWidget* parent)
    : QWidget(parent), LayerBacked(static_cast<QWidget&>(*this)) {
    setCornerRadius(0);
    setBorder(1, ombrelLightGreyColor());
}

MyClipView::MyClipView(const QRect& frame, QWidget* parent) : MyClipView(parent) {
    setGeometry(frame);
}
