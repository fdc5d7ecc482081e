#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

// The attributes of a layout constraint, numbered as the platform numbers them.
// Top, bottom and the vertical centre grow downward, as the platform's layout
// engine counts them whatever the view's own coordinates.
enum class LayoutAttribute : int {
    NotAnAttribute = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
    Leading = 5,
    Trailing = 6,
    Width = 7,
    Height = 8,
    CenterX = 9,
    CenterY = 10,
    Baseline = 11,
};

// firstItem.firstAttribute = secondItem.secondAttribute + constant (relation equal,
// multiplier 1), or firstItem.firstAttribute = constant without a second item. A
// constraint acts while it is installed on a view; one between views that share no
// ancestor is made but installed nowhere.
struct LayoutConstraint {
    QPointer<QWidget> firstItem;
    LayoutAttribute firstAttribute = LayoutAttribute::NotAnAttribute;
    QPointer<QWidget> secondItem;
    LayoutAttribute secondAttribute = LayoutAttribute::NotAnAttribute;
    double constant = 0;
    int priority = 1000;
    QPointer<QWidget> installedOn;
};

using LayoutConstraintRef = std::shared_ptr<LayoutConstraint>;
using LayoutConstraints = std::vector<LayoutConstraintRef>;
