#pragma once

#include "ViewController/Controls/LayerBacked.h"

#include <QWidget>

// A view with a border of one point in the palette's white, for status displays.
class StatusView : public QWidget, public LayerBacked {
    Q_OBJECT

  public:
    explicit StatusView(QWidget* parent = nullptr);
    StatusView(const QRect& frame, QWidget* parent);
};
