#pragma once

#include <QWidget>

// A borderless white panel with rounded corners: a frameless tool window, not opaque,
// whatever style it is asked for. Without a compositor the window system shows its
// corners black.
class NSPanelColor : public QWidget {
    Q_OBJECT

  public:
    // The panel with its content area at `contentRect` on the screen.
    explicit NSPanelColor(const QRect& contentRect, QWidget* parent = nullptr);

    // Installs the view as the panel's content, rounded by 20 and clipped to them.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return contentView_; }

    static constexpr double kCornerRadius = 20;

  private:
    QWidget* contentView_ = nullptr;
};
