#pragma once

#include "ViewController/Controls/LayerBacked.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <optional>

// The plain view of the client: a fill colour (white until one is set), or a white
// fade instead, with the rounded corners and border of LayerBacked. The base of most
// custom views.
class NSViewColor : public QWidget, public LayerBacked {
    Q_OBJECT

  public:
    // As an interface file makes it.
    explicit NSViewColor(QWidget* parent = nullptr);
    // As code makes it, with its frame in the parent's coordinates.
    NSViewColor(const QRect& frame, QWidget* parent);

    // The fill colour; an invalid colour is none, which draws white.
    void changeColor(const QColor& color);
    std::optional<QColor> myColor() const { return myColor_; }

    // The fade, from opaque white at the right edge to transparent at the left,
    // drawn instead of the fill.
    void gradient(bool on);
    bool isGradient() const { return bIsGradient_; }

    // A flag for the view's owners; the view itself never reads it. It is not Qt's
    // enabled state and does not reach the children: called through QWidget, the
    // name is Qt's own.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // A tag by which owners find the view.
    std::int32_t viewID() const { return viewID_; }
    void setViewID(std::int32_t viewID) { viewID_ = viewID; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    // A press on the view moves a window that is movable by its background.
    void mousePressEvent(QMouseEvent* event) override;

  private:
    std::optional<QColor> myColor_;
    bool bIsGradient_ = false;
    bool enabled_ = true;
    std::int32_t viewID_ = 0;
};
