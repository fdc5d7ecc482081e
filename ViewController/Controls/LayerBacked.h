#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>

class QPainter;
class QWidget;

// What a view of ours carries as a platform layer would: a corner radius that clips
// the view's own painting, and a border drawn inside the bounds, above the view's
// children. A view becomes layer-backed on the first of these calls; until then the
// theme's looks leave its border and radius alone.
class LayerBacked {
  public:
    explicit LayerBacked(QWidget& view);
    virtual ~LayerBacked();
    LayerBacked(const LayerBacked&) = delete;
    LayerBacked& operator=(const LayerBacked&) = delete;

    bool isLayerBacked() const { return layerBacked_; }
    bool clipsToBounds() const { return clipsToBounds_; }
    double cornerRadius() const { return cornerRadius_; }
    double borderWidth() const { return borderWidth_; }
    QColor borderColor() const { return borderColor_; }

    // Layer-backed, clipping to the bounds, with that corner radius.
    void setCornerRadius(double radius);
    // Layer-backed, with that border width and colour.
    virtual void setBorder(double width, const QColor& color);

    // The view's bounds with the corner radius, to clip its own painting to.
    QPainterPath clipPath() const;

    // The widget of a layer-backed view, or of its nearest layer-backed ancestor: as
    // on the platform, the children of a layer-backed view have layers too.
    static LayerBacked* of(QWidget* view);
    static bool hasLayer(QWidget* view);

  protected:
    // Paints what lies above the children: by default the border at its width.
    virtual void paintAboveChildren(QPainter& painter, const QRectF& bounds);
    // A border of `width` inside `bounds`, following the corner radius.
    void paintBorder(QPainter& painter, const QRectF& bounds, double width,
                     const QColor& color) const;
    void setLayerBacked();
    // Asks for the part above the children to be painted again.
    void updateAboveChildren();
    QWidget& layerView() const { return view_; }

  private:
    class AboveChildren;

    QWidget& view_;
    bool layerBacked_ = false;
    bool clipsToBounds_ = false;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    QColor borderColor_ = Qt::transparent;
    QPointer<QWidget> aboveChildren_;
};
