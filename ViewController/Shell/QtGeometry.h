/*
 * Converts the screens' own geometry values to their Qt counterparts and rectangles back again.
 * Frames measured from the bottom edge are also turned into the top-down whole-pixel rectangles
 * that widgets take.
 */
#pragma once

#include "ViewController/Geometry/ControlGeometry.h"
#include "ViewController/Geometry/Rect.h"

#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <vector>

// The edge between the screens' own arithmetic (ViewController/Geometry) and Qt.
namespace ombrel::ui {

inline QRectF toQt(const geometry::Rect& rect) {
    return QRectF(rect.x, rect.y, rect.width, rect.height);
}

inline QPointF toQt(const geometry::Point& point) {
    return QPointF(point.x, point.y);
}

inline geometry::Rect fromQt(const QRectF& rect) {
    return geometry::Rect{rect.x(), rect.y(), rect.width(), rect.height()};
}

// A child's bottom-up frame inside a parent `parentHeight` high, as a widget rectangle.
inline QRect toWidgetRect(const geometry::Rect& bottomUpFrame, double parentHeight) {
    // The flip comes first, in doubles, and only its result is rounded to whole pixels: in a
    // parent 100 high, a frame at y 10 and 20 high gets its top at 70.
    return toQt(geometry::flipped(bottomUpFrame, parentHeight)).toRect();
}

inline QPainterPath toQt(const std::vector<geometry::PathElement>& elements) {
    using Kind = geometry::PathElement::Kind;
    // Order matters: a line or curve starts where the element before it ended.
    QPainterPath path;
    for (const auto& element : elements) {
        switch (element.kind) {
            case Kind::Move:
                path.moveTo(toQt(element.to));
                break;
            case Kind::Line:
                path.lineTo(toQt(element.to));
                break;
            case Kind::Curve:
                path.cubicTo(toQt(element.control1), toQt(element.control2), toQt(element.to));
                break;
            case Kind::Close:
                path.closeSubpath();
                break;
        }
    }
    return path;
}

}  // namespace ombrel::ui
