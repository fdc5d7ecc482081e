#pragma once

#include <algorithm>

// The arithmetic of the screens in the coordinates the screens are specified in, free
// of any widget toolkit. Views place their children bottom-up (y grows from the
// bottom edge); buttons, tables and outlines count top-down, as their drawing rules
// do. The widgets convert once, at their edge.
namespace ombrel::ui::geometry {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;

    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool isEmpty() const { return width <= 0 || height <= 0; }

    // Shrinks by `dx` on the left and right and by `dy` at both ends of the height.
    Rect insetBy(double dx, double dy) const {
        return Rect{x + dx, y + dy, width - 2 * dx, height - 2 * dy};
    }

    // The common part; an empty rectangle at the origin when there is none.
    Rect intersected(const Rect& other) const {
        double left = std::max(minX(), other.minX());
        double top = std::max(minY(), other.minY());
        double right = std::min(maxX(), other.maxX());
        double bottom = std::min(maxY(), other.maxY());
        if (right <= left || bottom <= top) {
            return Rect{};
        }
        return Rect{left, top, right - left, bottom - top};
    }

    bool operator==(const Rect&) const = default;
};

// A child's frame given bottom-up inside a parent of height `parentHeight`, in the
// top-down coordinates of the widget toolkit: y' = parent height - y - h. The same
// call turns it back.
inline Rect flipped(const Rect& frame, double parentHeight) {
    return Rect{frame.x, parentHeight - frame.y - frame.height, frame.width, frame.height};
}

}  // namespace ombrel::ui::geometry
