/*
 * Recomputes both areas' frames in layOut whenever the view's size, the main area's width or the
 * spanning flag is set, so neither frame is ever adjusted on its own.
 */
#include "ViewController/App/MainAreasView.h"

#include "ViewController/Geometry/WindowGeometry.h"
#include "ViewController/Shell/QtGeometry.h"

// Both areas are children of this view, which deletes them; the side area, made second, lies on
// top where they overlap.
MainAreasView::MainAreasView(QWidget* parent)
    : QWidget(parent), mainView_(new QWidget(this)), sideView_(new QWidget(this)) {
    mainView_->setObjectName(QStringLiteral("mainView"));
    sideView_->setObjectName(QStringLiteral("sideView"));
    layOut();
}

void MainAreasView::setMainAreaWidth(double width) {
    mainAreaWidth_ = width;
    layOut();
}

void MainAreasView::setMainSpansWindow(bool spans) {
    mainSpansWindow_ = spans;
    layOut();
}

void MainAreasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void MainAreasView::layOut() {
    const auto frames = ombrel::ui::geometry::areaFrames(
        ombrel::ui::geometry::Size{static_cast<double>(width()), static_cast<double>(height())},
        mainAreaWidth_, mainSpansWindow_);
    // The frame rules work in doubles; toRect rounds to whole pixels.
    mainView_->setGeometry(ombrel::ui::toQt(frames.mainArea).toRect());
    sideView_->setGeometry(ombrel::ui::toQt(frames.sideArea).toRect());
}
