/*
 * Gives a plain widget a white border of width 1, with or without an initial frame.
 */
#include "ViewController/Controls/StatusView.h"

#include "ViewController/Theme/ThemeColors.h"

StatusView::StatusView(QWidget* parent)
    : QWidget(parent), LayerBacked(static_cast<QWidget&>(*this)) {
    setBorder(1, ombrelWhiteColor());
}

StatusView::StatusView(const QRect& frame, QWidget* parent) : StatusView(parent) {
    setGeometry(frame);
}
