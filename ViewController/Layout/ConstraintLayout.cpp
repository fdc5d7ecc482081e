/*
 * Places the children of one widget by solving each axis on its own, in a single pass and without
 * iterating. A constraint added here brings its view into the layout and runs a pass at once. The
 * pass in setGeometry gathers the pins of each child, turns them into a start and a length, and
 * sets the frame. Children are taken in the order of items_, so a child pinned to an earlier
 * sibling sees that sibling's new frame, while one pinned to a later sibling sees the frame from
 * before the pass.
 */
#include "ViewController/Layout/ConstraintLayout.h"

#include "platform/log/Log.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

// What the constraints of one child fix along one axis.
struct AxisPins {
    // An empty optional means "not pinned", which differs from a pin at 0. Start is the left or
    // top edge, end the right or bottom one, all in the parent's coordinates.
    std::optional<double> start;
    std::optional<double> end;
    std::optional<double> size;
    std::optional<double> centre;
};

// Reads one attribute from a frame, keeping halves: a frame at x 0 with width 5 has its horizontal
// centre at 2.5. Rounding is left to resolve.
double valueOf(const QRect& frame, LayoutAttribute attribute) {
    switch (attribute) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Leading:
            return frame.x();
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing:
            // QRect::right() would be one less than this sum for historical reasons. With x 10 and
            // width 100 the edge is 110, so a view pinned to it starts right after the frame.
            return frame.x() + frame.width();
        case LayoutAttribute::Top:
            return frame.y();
        case LayoutAttribute::Bottom:
        // Baseline counts as the bottom edge, here and in pin, so the two stay consistent.
        case LayoutAttribute::Baseline:
            return frame.y() + frame.height();
        case LayoutAttribute::Width:
            return frame.width();
        case LayoutAttribute::Height:
            return frame.height();
        case LayoutAttribute::CenterX:
            return frame.x() + frame.width() / 2.0;
        case LayoutAttribute::CenterY:
            return frame.y() + frame.height() / 2.0;
        case LayoutAttribute::NotAnAttribute:
            break;
    }
    return 0;
}

// Files a value under its axis and role. Left and Leading share one slot, as do Right and
// Trailing, so the reading direction plays no part. A later constraint on the same slot replaces
// the earlier one.
void pin(AxisPins& horizontal, AxisPins& vertical, LayoutAttribute attribute, double value) {
    switch (attribute) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Leading:
            horizontal.start = value;
            break;
        case LayoutAttribute::Right:
        case LayoutAttribute::Trailing:
            horizontal.end = value;
            break;
        case LayoutAttribute::Width:
            horizontal.size = value;
            break;
        case LayoutAttribute::CenterX:
            horizontal.centre = value;
            break;
        case LayoutAttribute::Top:
            vertical.start = value;
            break;
        case LayoutAttribute::Bottom:
        case LayoutAttribute::Baseline:
            vertical.end = value;
            break;
        case LayoutAttribute::Height:
            vertical.size = value;
            break;
        case LayoutAttribute::CenterY:
            vertical.centre = value;
            break;
        case LayoutAttribute::NotAnAttribute:
            break;
    }
}

// Start and length along one axis.
std::pair<int, int> resolve(const AxisPins& pins, int currentStart, int currentLength,
                            int hintLength) {
    // Two pinned edges settle everything, and a pinned size or centre is ignored. Start 10 and end
    // 290 give position 10 and length 280.
    if (pins.start && pins.end) {
        return {static_cast<int>(std::lround(*pins.start)),
                static_cast<int>(std::lround(*pins.end - *pins.start))};
    }
    // value_or tests for presence, not for zero, so a size pinned to 0 stays 0. Without a pin, a
    // current length of 0 with a hint of 80 gives 80.
    double length = pins.size.value_or(currentLength > 0 ? currentLength : hintLength);
    double start = currentStart;
    if (pins.start) {
        start = *pins.start;
    } else if (pins.end) {
        // The length has to be known before this point: end 200 with length 80 starts at 120.
        start = *pins.end - length;
    } else if (pins.centre) {
        // Centre 100 with length 30 starts at 85. With no pin at all the view keeps its current
        // start.
        start = *pins.centre - length / 2;
    }
    // A plain widget without a layout has a size hint of -1, which is raised to 0 here. lround
    // takes halves away from zero, so 87.5 becomes 88.
    return {static_cast<int>(std::lround(start)),
            static_cast<int>(std::lround(std::max(0.0, length)))};
}

}  // namespace

// Passing the parent to QLayout installs this object as its layout. Constraints refer to the
// parent's whole rectangle, so the style's default margins and spacing are set to zero.
ConstraintLayout::ConstraintLayout(QWidget& parent) : QLayout(&parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

ConstraintLayout::~ConstraintLayout() = default;

ConstraintLayout* ConstraintLayout::of(QWidget& parent) {
    QLayout* existing = parent.layout();
    if (existing == nullptr) {
        // The parent widget owns the new layout and deletes it with itself.
        return new ConstraintLayout(parent);
    }
    if (auto* constraints = qobject_cast<ConstraintLayout*>(existing)) {
        return constraints;
    }
    platform::log::warning("NSUITools",
                           "The view " + parent.objectName().toStdString() +
                               " has a layout of its own; the constraint does nothing");
    return nullptr;
}

int ConstraintLayout::indexOf(const QWidget* widget) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->widget() == widget) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ConstraintLayout::addConstraint(const LayoutConstraintRef& constraint) {
    // QLayout::addWidget wraps the view in an item and hands it to addItem. The check keeps a view
    // with several constraints to a single item, at the place its first constraint gave it.
    if (indexOf(constraint->firstItem) < 0) {
        addWidget(constraint->firstItem);
    }
    constraints_.push_back(constraint);
    // The order matters: activate does nothing while the layout counts as up to date. After both
    // calls the new frames are already set.
    invalidate();
    activate();
}

void ConstraintLayout::removeConstraint(const LayoutConstraintRef& constraint) {
    // Compares the shared pointers, so another constraint with equal values stays.
    std::erase(constraints_, constraint);
    QWidget* widget = constraint->firstItem;
    // The view leaves the layout only with its last constraint; until then the remaining ones
    // still place it.
    bool stillPinned = std::any_of(constraints_.begin(), constraints_.end(),
                                   [&](const auto& other) { return other->firstItem == widget; });
    if (!stillPinned && widget != nullptr) {
        // The view stays where the constraints left it.
        QRect frame = widget->geometry();
        removeWidget(widget);
        widget->setGeometry(frame);
    }
    // Only marks the layout as out of date; the next pass comes with Qt's layout request, not at
    // once as in addConstraint.
    invalidate();
}

void ConstraintLayout::addItem(QLayoutItem* item) {
    items_.emplace_back(item);
}

// Null past the end is how Qt's own walks over a layout know where to stop.
QLayoutItem* ConstraintLayout::itemAt(int index) const {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return items_[static_cast<std::size_t>(index)].get();
}

QLayoutItem* ConstraintLayout::takeAt(int index) {
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    // Moved out before the erase, which would otherwise delete the item. The caller owns the
    // result, and later items move down by one index.
    auto taken = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    return taken.release();
}

int ConstraintLayout::count() const {
    return static_cast<int>(items_.size());
}

// Frames (0, 0, 100, 20) and (0, 30, 80, 20) give 100 by 50; a layout without items gives 0 by 0.
QSize ConstraintLayout::sizeHint() const {
    QRect bounds;
    for (const auto& item : items_) {
        bounds = bounds.united(item->geometry());
    }
    return bounds.size();
}

QSize ConstraintLayout::minimumSize() const {
    return QSize(0, 0);
}

void ConstraintLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return;
    }
    // Frames computed in this pass. They are kept as computed because QWidget::setGeometry clips a
    // size to the widget's limits, so geometry() may differ.
    std::map<const QWidget*, QRect> placed;
    auto frameOf = [&](QWidget* other) -> QRect {
        if (other == parent) {
            // rect() starts at (0, 0), as the children's coordinates do; geometry() would add the
            // parent's own offset.
            return parent->rect();
        }
        if (auto found = placed.find(other); found != placed.end()) {
            return found->second;
        }
        if (other->parentWidget() == parent) {
            return other->geometry();
        }
        // A view elsewhere in the tree is brought into the parent's coordinates by way of the
        // screen.
        return QRect(parent->mapFromGlobal(other->mapToGlobal(QPoint(0, 0))), other->size());
    };
    for (const auto& item : items_) {
        QWidget* widget = item->widget();
        if (widget == nullptr) {
            continue;
        }
        AxisPins horizontal;
        AxisPins vertical;
        for (const auto& constraint : constraints_) {
            if (constraint->firstItem != widget || constraint->installedOn == nullptr) {
                continue;
            }
            double value = constraint->constant;
            if (constraint->secondItem != nullptr) {
                // In a parent 300 wide, Leading plus 10 gives start 10 and Trailing minus 10 gives
                // end 290, so resolve returns width 280.
                value += valueOf(frameOf(constraint->secondItem), constraint->secondAttribute);
            }
            pin(horizontal, vertical, constraint->firstAttribute, value);
        }
        // A constant width or height is the view's fixed size, zero among them: it is
        // never traded for the size hint, as an unpinned empty size is.
        if (!horizontal.size && widget->minimumWidth() == widget->maximumWidth()) {
            // NSUITools sets constant sizes through setFixedWidth, which makes both limits equal,
            // so they arrive here and not through constraints_. A width pinned by a constraint
            // goes first.
            horizontal.size = widget->maximumWidth();
        }
        if (!vertical.size && widget->minimumHeight() == widget->maximumHeight()) {
            vertical.size = widget->maximumHeight();
        }
        const QRect current = widget->geometry();
        const QSize hint = widget->sizeHint();
        auto [x, width] = resolve(horizontal, current.x(), current.width(), hint.width());
        auto [y, height] = resolve(vertical, current.y(), current.height(), hint.height());
        QRect frame(x, y, width, height);
        widget->setGeometry(frame);
        placed[widget] = frame;
    }
}
