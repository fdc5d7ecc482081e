/*
 * Builds a frameless, translucent window around a single content view. The rounding is applied to
 * that view, by a corner radius or a mask, and the window's translucency leaves the cut corners
 * clear.
 */
#include "ViewController/Popups/NSPanelColor.h"

#include "ViewController/Controls/LayerBacked.h"
#include "ViewController/Layout/NSUITools.h"

#include <QPainterPath>
#include <QRegion>

NSPanelColor::NSPanelColor(const QRect& contentRect, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(contentRect);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void NSPanelColor::setContentView(QWidget* view) {
    if (view == nullptr) {
        return;
    }
    // Replaced content is deleted, later in the event loop; passing the current view again keeps
    // it.
    if (contentView_ != nullptr && contentView_ != view) {
        contentView_->deleteLater();
    }
    contentView_ = view;
    if (auto* layer = dynamic_cast<LayerBacked*>(view)) {
        layer->setCornerRadius(kCornerRadius);
    } else {
        // A plain widget has no layer to round: it is clipped to the rounded shape.
        QPainterPath rounded;
        // The rounded shape takes the panel's size, not the size the view arrives with.
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size())), kCornerRadius, kCornerRadius);
        view->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
        view->setAutoFillBackground(true);
    }
    view->setParent(this);
    view->show();
    NSUITools::autoEdgeView(view, this);
}
