#pragma once

#include <QLabel>

// An image by which the window can be dragged, when the window lets its background
// move it.
class MyImageView : public QLabel {
    Q_OBJECT

  public:
    explicit MyImageView(QWidget* parent = nullptr);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};
