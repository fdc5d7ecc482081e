/*
 * Builds constraints between views, puts them into effect and takes them off again. A constraint
 * between two views goes through make and install into the ConstraintLayout of the placed view's
 * parent, which moves the view at once. A constant width or height never enters a layout: it
 * becomes the widget's fixed size, and the constraint object is only the record needed to undo it.
 * removeConstraints tells the two kinds apart by the missing second view.
 */
#include "ViewController/Layout/NSUITools.h"

#include "ViewController/Layout/ConstraintLayout.h"
#include "platform/log/Log.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Separates the attributes that may stand alone as a constant from those that need a second view.
bool isSize(LayoutAttribute attribute) {
    return attribute == LayoutAttribute::Width || attribute == LayoutAttribute::Height;
}

// Installs the constraint on the nearest view holding both, and lets the placed view's
// parent lay it out.
void install(const LayoutConstraintRef& constraint) {
    QWidget* first = constraint->firstItem;
    QWidget* second = constraint->secondItem;
    // Must be set before the layout gets the constraint: addConstraint runs a pass immediately,
    // and setGeometry skips a constraint that is not installed.
    constraint->installedOn = NSUITools::nearestCommonAncestor(first, second);
    if (constraint->installedOn == nullptr) {
        return;
    }
    // The layout belongs to the direct parent of the placed view, which can lie deeper than the
    // common ancestor. A placed view without a parent has nothing to lay it out.
    QWidget* parent = first->parentWidget();
    if (parent == nullptr) {
        return;
    }
    // Null when the parent has a layout of another kind; the caller still gets its constraint.
    if (ConstraintLayout* layout = ConstraintLayout::of(*parent)) {
        layout->addConstraint(constraint);
    }
}

// Returns a constraint even when install could not put it into effect. install dereferences the
// placed view, so callers rule out null first.
LayoutConstraintRef make(LayoutAttribute attribute, QWidget* view, QWidget* relative,
                         LayoutAttribute relativeAttribute, double constant) {
    auto constraint = std::make_shared<LayoutConstraint>();
    constraint->firstItem = view;
    constraint->firstAttribute = attribute;
    constraint->secondItem = relative;
    constraint->secondAttribute = relativeAttribute;
    constraint->constant = constant;
    install(constraint);
    return constraint;
}

}  // namespace

// Climbs from the first view until one holds the second. For two siblings the first step fails and
// the second returns their parent. A null argument on either side gives null.
QWidget* NSUITools::nearestCommonAncestor(QWidget* first, QWidget* second) {
    for (QWidget* candidate = first; candidate != nullptr; candidate = candidate->parentWidget()) {
        // isAncestorOf is false for a widget and itself, so equality is tested separately. It also
        // looks no further than the window, so a view in another window is not found.
        if (candidate == second || candidate->isAncestorOf(second)) {
            return candidate;
        }
    }
    return nullptr;
}

LayoutConstraintRef NSUITools::addEdgeConstraint(LayoutAttribute attribute, QWidget* superview,
                                                 QWidget* subview) {
    return addEdgeConstraint(attribute, superview, subview, 0);
}

LayoutConstraintRef NSUITools::addEdgeConstraint(LayoutAttribute attribute, QWidget* superview,
                                                 QWidget* subview, float constant) {
    if (superview == nullptr || subview == nullptr) {
        return nullptr;
    }
    // The arguments change places: the subview is the one placed, so it becomes the first item,
    // with the same attribute on both sides.
    return make(attribute, subview, superview, attribute, constant);
}

LayoutConstraints NSUITools::autoEdgeView(QWidget* view, QWidget* superview) {
    LayoutConstraints made;
    for (LayoutAttribute edge : {LayoutAttribute::Left, LayoutAttribute::Right,
                                 LayoutAttribute::Top, LayoutAttribute::Bottom}) {
        // Null comes back only for an absent view, so the list holds all four edges or none.
        if (auto constraint = addEdgeConstraint(edge, superview, view)) {
            made.push_back(constraint);
        }
    }
    return made;
}

// Pins the position alone; the size stays the view's own. A view 100 wide in a superview 300 wide
// lands at x = 150 - 50 = 100.
LayoutConstraints NSUITools::autoCenterView(QWidget* view, QWidget* superview) {
    LayoutConstraints made;
    for (LayoutAttribute centre : {LayoutAttribute::CenterX, LayoutAttribute::CenterY}) {
        if (auto constraint = addEdgeConstraint(centre, superview, view)) {
            made.push_back(constraint);
        }
    }
    return made;
}

LayoutConstraintRef NSUITools::addConstraint(LayoutAttribute attribute, QWidget* view,
                                             float constant) {
    if (view == nullptr) {
        return nullptr;
    }
    if (!isSize(attribute)) {
        platform::log::warning("NSUITools",
                               "Only a width or a height can be a constant; nothing was made");
        return nullptr;
    }
    auto constraint = std::make_shared<LayoutConstraint>();
    constraint->firstItem = view;
    constraint->firstAttribute = attribute;
    constraint->constant = constant;
    constraint->installedOn = view;
    // Qt sizes are whole pixels: 99.5 becomes 100. The constraint keeps the unrounded value.
    auto size = static_cast<int>(std::lround(constant));
    if (attribute == LayoutAttribute::Width) {
        // Makes the minimum and maximum equal, which is the mark by which
        // ConstraintLayout::setGeometry recognises a fixed size.
        view->setFixedWidth(size);
    } else {
        view->setFixedHeight(size);
    }
    return constraint;
}

// As the visual formats "H:|[subView]|" and "V:|[subView]|" make them.
LayoutConstraints NSUITools::autoSizeView(QWidget* view, QWidget* superview) {
    LayoutConstraints made;
    if (view == nullptr || superview == nullptr) {
        return made;
    }
    for (LayoutAttribute edge : {LayoutAttribute::Leading, LayoutAttribute::Trailing,
                                 LayoutAttribute::Top, LayoutAttribute::Bottom}) {
        made.push_back(make(edge, view, superview, edge, 0));
    }
    return made;
}

LayoutConstraintRef NSUITools::addConstraint(LayoutAttribute attribute, QWidget* view,
                                             QWidget* relativeView, float constant) {
    return addConstraint(attribute, view, relativeView, attribute, constant);
}

// The two attributes may differ: Top of one view against Bottom of another with constant 8 places
// it 8 below. Coordinates grow right and down, so an inset from a right or bottom edge is
// negative.
LayoutConstraintRef NSUITools::addConstraint(LayoutAttribute attribute, QWidget* view,
                                             QWidget* relativeView,
                                             LayoutAttribute relativeAttribute, float constant) {
    if (view == nullptr || relativeView == nullptr) {
        return nullptr;
    }
    return make(attribute, view, relativeView, relativeAttribute, constant);
}

LayoutConstraints NSUITools::addConstraintsWithVisualFormat(const QString& format,
                                                            const QMap<QString, QWidget*>& views) {
    // Groups: 1 the axis, 2 the margin before the view, 3 its name, 4 the margin after it. The
    // expression is compiled once, at the first call.
    static const QRegularExpression form(
        QStringLiteral(R"(^([HV]):\|(?:-(\d+(?:\.\d+)?)-)?\[(\w+)\](?:-(\d+(?:\.\d+)?)-)?\|?$)"));
    QRegularExpressionMatch match = form.match(format);
    // A name missing from the map gives null and ends in the same refusal as a format that does
    // not match.
    QWidget* view = match.hasMatch() ? views.value(match.captured(3)) : nullptr;
    if (view == nullptr || view->parentWidget() == nullptr) {
        platform::log::warning("NSUITools",
                               "Visual format not understood: " + format.toStdString());
        return {};
    }
    const bool horizontal = match.captured(1) == "H";
    const bool toEnd = format.endsWith('|');
    QWidget* superview = view->parentWidget();
    LayoutConstraints made;
    made.push_back(make(horizontal ? LayoutAttribute::Leading : LayoutAttribute::Top, view,
                        superview, horizontal ? LayoutAttribute::Leading : LayoutAttribute::Top,
                        match.captured(2).toDouble()));
    // Without the closing bar only the start is pinned, and the view keeps its size along this
    // axis.
    if (toEnd) {
        // The margin points inward, hence the minus: 10 in a superview 300 wide puts the end at
        // 290.
        made.push_back(make(horizontal ? LayoutAttribute::Trailing : LayoutAttribute::Bottom, view,
                            superview,
                            horizontal ? LayoutAttribute::Trailing : LayoutAttribute::Bottom,
                            -match.captured(4).toDouble()));
    }
    return made;
}

void NSUITools::removeConstraints(const LayoutConstraints& constraints) {
    for (const auto& constraint : constraints) {
        if (constraint == nullptr) {
            continue;
        }
        if (constraint->secondItem == nullptr && constraint->firstItem != nullptr &&
            isSize(constraint->firstAttribute)) {
            QWidget* view = constraint->firstItem;
            if (constraint->firstAttribute == LayoutAttribute::Width) {
                // Both limits go back to Qt's defaults. With them apart again, the layout no
                // longer takes the width as fixed.
                view->setMinimumWidth(0);
                view->setMaximumWidth(QWIDGETSIZE_MAX);
            } else {
                view->setMinimumHeight(0);
                view->setMaximumHeight(QWIDGETSIZE_MAX);
            }
        } else if (constraint->firstItem != nullptr) {
            if (QWidget* parent = constraint->firstItem->parentWidget()) {
                // Looks for the layout without making one, unlike ConstraintLayout::of, since a
                // new layout would have nothing to remove.
                if (auto* layout = qobject_cast<ConstraintLayout*>(parent->layout())) {
                    layout->removeConstraint(constraint);
                }
            }
        }
        // Callers may still hold the constraint; without a view it is installed on, it no longer
        // acts.
        constraint->installedOn = nullptr;
    }
}
