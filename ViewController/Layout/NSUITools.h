#pragma once

#include "ViewController/Layout/LayoutConstraint.h"

#include <QMap>
#include <QString>

// Constraints between a view and its superview, or between two views, as the screens
// make them: the placed view is always the first item. A constraint is installed on
// the nearest view that holds both and acts there through that view's
// ConstraintLayout; a width or height without a second view is a fixed size of the
// view itself. Main thread only.
class NSUITools {
  public:
    // subview.attribute = superview.attribute (+ constant); nothing at all when either
    // view is absent.
    static LayoutConstraintRef addEdgeConstraint(LayoutAttribute attribute, QWidget* superview,
                                                 QWidget* subview);
    static LayoutConstraintRef addEdgeConstraint(LayoutAttribute attribute, QWidget* superview,
                                                 QWidget* subview, float constant);
    // Left, right, top and bottom pinned, in that order.
    static LayoutConstraints autoEdgeView(QWidget* view, QWidget* superview);
    // Both centres.
    static LayoutConstraints autoCenterView(QWidget* view, QWidget* superview);
    // view.attribute = constant, for a width or a height: the view's fixed size.
    static LayoutConstraintRef addConstraint(LayoutAttribute attribute, QWidget* view,
                                             float constant);
    // "H:|[subView]|" and "V:|[subView]|", horizontal ones first.
    static LayoutConstraints autoSizeView(QWidget* view, QWidget* superview);
    // view.attribute = relativeView.attribute (or relativeAttribute) + constant.
    static LayoutConstraintRef addConstraint(LayoutAttribute attribute, QWidget* view,
                                             QWidget* relativeView, float constant);
    static LayoutConstraintRef addConstraint(LayoutAttribute attribute, QWidget* view,
                                             QWidget* relativeView,
                                             LayoutAttribute relativeAttribute, float constant);

    // The constraints of a visual format that places one view between the edges of
    // its superview, with or without margins: "H:|-10-[_mainView]-10-|", "V:|[view]|",
    // "H:|-20-[view]". Other forms are refused (logged, nothing made).
    static LayoutConstraints addConstraintsWithVisualFormat(const QString& format,
                                                            const QMap<QString, QWidget*>& views);

    // Takes the constraints off the views they were installed on; a view left without
    // constraints keeps its last frame.
    static void removeConstraints(const LayoutConstraints& constraints);

    // The nearest view that holds both (a view holds itself); none when they share
    // no ancestor.
    static QWidget* nearestCommonAncestor(QWidget* first, QWidget* second);
};
