#pragma once

#include "ViewController/Controls/LayerBacked.h"

#include <QWidget>

// The visible area of a scroll view, with a light grey border of one unit. Set as
// the viewport of a scroll area (QAbstractScrollArea::setViewport).
class MyClipView : public QWidget, public LayerBacked {
    Q_OBJECT

  public:
    explicit MyClipView(QWidget* parent = nullptr);
    MyClipView(const QRect& frame, QWidget* parent);
};
