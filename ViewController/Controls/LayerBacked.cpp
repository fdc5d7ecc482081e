/*
 * Keeps a view's corner radius and border and paints the border from an overlay above the view's
 * children. The first border wider than 0 makes the overlay, whose paintEvent calls back into the
 * virtual paintAboveChildren, by default a call of paintBorder. The static lookups walk up the
 * parents and find views that inherit both QWidget and this class.
 */
#include "ViewController/Controls/LayerBacked.h"

#include "ViewController/Controls/CoveringOverlay.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

// Paints the parent's border above the parent's children; never takes the mouse.
class LayerBacked::AboveChildren final : public CoveringOverlay {
  public:
    AboveChildren(QWidget& parent, LayerBacked& owner) : CoveringOverlay(parent), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        // A child added to a parent already on screen stays hidden until it is shown explicitly.
        show();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        owner_.paintAboveChildren(painter, QRectF(rect()));
    }

  private:
    LayerBacked& owner_;
};

LayerBacked::LayerBacked(QWidget& view) : view_(view) {}

LayerBacked::~LayerBacked() = default;

void LayerBacked::setLayerBacked() {
    layerBacked_ = true;
}

void LayerBacked::setCornerRadius(double radius) {
    setLayerBacked();
    clipsToBounds_ = true;
    cornerRadius_ = radius;
    view_.update();
    // The border follows the corner radius, so the overlay needs repainting too.
    if (aboveChildren_) {
        aboveChildren_->update();
    }
}

void LayerBacked::setBorder(double width, const QColor& color) {
    setLayerBacked();
    borderWidth_ = width;
    borderColor_ = color;
    // A width of 0 makes no overlay, but an existing one must repaint to drop its old border.
    if (width > 0 || aboveChildren_) {
        updateAboveChildren();
    }
}

QPainterPath LayerBacked::clipPath() const {
    QPainterPath path;
    QRectF bounds(view_.rect());
    if (cornerRadius_ > 0) {
        path.addRoundedRect(bounds, cornerRadius_, cornerRadius_);
    } else {
        path.addRect(bounds);
    }
    return path;
}

LayerBacked* LayerBacked::of(QWidget* view) {
    for (QWidget* current = view; current != nullptr; current = current->parentWidget()) {
        // The cast goes sideways from QWidget to LayerBacked and gives null for other widgets. A
        // view that is not layer-backed yet is passed over and the search goes on upwards.
        if (auto* backed = dynamic_cast<LayerBacked*>(current); backed && backed->isLayerBacked()) {
            return backed;
        }
    }
    return nullptr;
}

bool LayerBacked::hasLayer(QWidget* view) {
    return of(view) != nullptr;
}

void LayerBacked::paintAboveChildren(QPainter& painter, const QRectF& bounds) {
    paintBorder(painter, bounds, borderWidth_, borderColor_);
}

void LayerBacked::paintBorder(QPainter& painter, const QRectF& bounds, double width,
                              const QColor& color) const {
    // A width of 0 must stop here, since Qt draws a pen of width 0 as a line one pixel wide.
    if (width <= 0 || color.alpha() == 0) {
        return;
    }
    // Drawn inside the bounds, as a layer border is: the pen runs half a width in.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, cornerRadius_ > 0);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // For width 4 in bounds of 100 by 50 the line's middle runs 2 inside, along 96 by 46, and
    // covers the outer 4 pixels. A corner radius of 10 becomes 8 there, which leaves 10 at the
    // outer edge.
    QRectF inside = bounds.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    double radius = std::max(0.0, cornerRadius_ - width / 2);
    if (radius > 0) {
        painter.drawRoundedRect(inside, radius, radius);
    } else {
        painter.drawRect(inside);
    }
    painter.restore();
}

void LayerBacked::updateAboveChildren() {
    if (!aboveChildren_) {
        // The view owns the overlay as its child; the QPointer turns null if Qt deletes it.
        aboveChildren_ = new AboveChildren(view_, *this);
    }
    aboveChildren_->update();
}
