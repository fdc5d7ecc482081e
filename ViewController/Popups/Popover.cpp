/*
 * Places a popup window beside a rectangle of another widget and manages who owns the view inside
 * it. A view given directly is deleted on release, while a controller's view is detached and
 * handed back; the presence of controller_ tells the two cases apart. Showing converts the anchor
 * from widget to global to bottom-up coordinates, lets the geometry code choose the place, and
 * converts the result back. Each showing ends with one message to the delegate, if it still
 * exists.
 */
#include "ViewController/Popups/Popover.h"

#include "ViewController/Shell/PlatformViewController.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QGuiApplication>
#include <QHideEvent>
#include <QPainter>
#include <QScreen>

namespace {

namespace geometry = ombrel::ui::geometry;

// The widgets count y downwards and the placement upwards: the two y edges swap.
geometry::RectEdge bottomUpEdge(geometry::RectEdge edge) {
    // A button's bottom edge, MaxY, becomes MinY for the placement. The swap undoes itself, so the
    // same function also converts the chosen edge back.
    switch (edge) {
        case geometry::RectEdge::MinY:
            return geometry::RectEdge::MaxY;
        case geometry::RectEdge::MaxY:
            return geometry::RectEdge::MinY;
        default:
            return edge;
    }
}

}  // namespace

Popover::Popover(QWidget* parent) : QWidget(parent, Qt::Popup) {}

Popover::~Popover() {
    releaseContent();
}

void Popover::setContentView(QWidget* view) {
    releaseContent();
    takeContent(view);
}

void Popover::setContentViewController(std::shared_ptr<PlatformViewController> controller) {
    releaseContent();
    controller_ = std::move(controller);
    takeContent(controller_ ? controller_->view() : nullptr);
}

void Popover::takeContent(QWidget* view) {
    content_ = view;
    if (view == nullptr) {
        return;
    }
    view->setParent(this);
    // Until its owner says otherwise, the content keeps the size it has.
    if (contentSize_.isEmpty()) {
        // Happens only while no usable size is set; later content is given the size already
        // stored.
        setContentSize(view->size());
    }
    placeContent();
    view->show();
}

void Popover::releaseContent() {
    if (controller_ && content_) {
        // The controller's own view: out of the popover before Qt could delete it.
        content_->hide();
        content_->setParent(nullptr);
    } else if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = nullptr;
    // Let go last: this may destroy the controller, whose view must have left the popover by then.
    controller_.reset();
}

void Popover::setContentSize(const QSize& size) {
    contentSize_ = size;
    const geometry::Size frame = geometry::popoverFrameSize(
        geometry::Size{static_cast<double>(size.width()), static_cast<double>(size.height())});
    resize(static_cast<int>(frame.width), static_cast<int>(frame.height));
    placeContent();
}

void Popover::placeContent() {
    if (content_) {
        const int border = static_cast<int>(geometry::kPopoverBorder);
        content_->setGeometry(border, border, contentSize_.width(), contentSize_.height());
    }
}

void Popover::showRelativeToRect(const QRect& rect, QWidget* view, Edge preferredEdge) {
    if (view == nullptr) {
        return;
    }
    const QRect anchor(view->mapToGlobal(rect.topLeft()), rect.size());
    // No screen is found when the anchor's centre lies off all of them; the view's own screen then
    // serves.
    const QScreen* screen = QGuiApplication::screenAt(anchor.center());
    if (screen == nullptr) {
        screen = view->screen();
    }
    const QRect available = screen->availableGeometry();
    const double screenHeight = available.height();
    // The anchor is first made relative to the available area, then flipped within its height.
    // With an area starting at y 30 and 1000 high, an anchor at y 130 and 20 high has its top at
    // 100, its bottom at 120, and so a bottom-up y of 880.
    const geometry::Rect bottomUpAnchor = geometry::flipped(
        ombrel::ui::fromQt(QRectF(anchor.translated(-available.topLeft()))), screenHeight);
    const geometry::PopoverPlacement placement = geometry::popoverPlacement(
        bottomUpAnchor, geometry::Size{static_cast<double>(width()), static_cast<double>(height())},
        bottomUpEdge(preferredEdge),
        geometry::Rect{0, 0, static_cast<double>(available.width()), screenHeight});
    shownEdge_ = bottomUpEdge(placement.edge);
    setGeometry(
        ombrel::ui::toWidgetRect(placement.frame, screenHeight).translated(available.topLeft()));
    shown_ = true;
    show();
}

void Popover::performClose() {
    if (isVisible()) {
        close();
    }
}

void Popover::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), ombrelWhiteColor());
    painter.setPen(ombrelLightGreyColor());
    // A one-pixel outline covers one pixel more than its rectangle; without the adjustment the
    // right and bottom lines would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Popover::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!shown_) {
        return;
    }
    // Cleared before the delegate runs, so a delegate that shows the popover again does not lose
    // the new showing's flag.
    shown_ = false;
    if (auto delegate = delegate_.lock()) {
        delegate->popoverDidClose(*this);
    }
}
