#pragma once

#include "ViewController/Geometry/MenuItemGeometry.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// A custom menu entry: a button over the whole view, with an icon and a title inside
// it, the icon above the title (layout 0) or at its left (layout 1).
class KTMenuItemView : public QWidget {
    Q_OBJECT

  public:
    using Layout = ombrel::ui::geometry::MenuItemLayout;

    // `frame` in the parent's coordinates.
    KTMenuItemView(const QRect& frame, Layout layout, QWidget* parent = nullptr);
    explicit KTMenuItemView(const QRect& frame, QWidget* parent = nullptr);

    void setImageSize(QSizeF size);
    // Lays the parts out again for the view's size and the icon size, then sets them.
    void setTitle(const QString& title, const QPixmap& image, std::function<void()> action);
    void setEnabled(bool enabled);
    void setTag(int tag);
    int tag() const { return tag_; }
    void updateButtonImage(const QPixmap& image);

    QPushButton* internalButton() const { return internalButton_; }
    QLabel* internalLabel() const { return internalLabel_; }
    QLabel* internalImageView() const { return internalImageView_; }
    Layout itemLayout() const { return itemLayout_; }

    // The button has no image of its own.
    static QPixmap createSelectedFogImageOfFrame(const QRect& frame);

  private:
    void place(const ombrel::ui::geometry::MenuItemFrames& frames);

    QPushButton* internalButton_;
    QLabel* internalLabel_;
    QLabel* internalImageView_;
    double imageWidth_ = 30;
    double imageHeight_ = 22;
    Layout itemLayout_;
    int tag_ = 0;
    std::function<void()> action_;
};
