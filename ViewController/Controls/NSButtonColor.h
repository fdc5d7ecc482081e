#pragma once

#include "ViewController/Controls/LayerBacked.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPushButton>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

class NSViewColor;

// The client's button: push buttons, tabs, tab-bar buttons, links and image buttons.
// It paints itself in one of its named looks, reacts to the pointer with a roll-over
// image, a hover border and an opacity change, shows a yellow border while an action
// is in progress, and draws tabs itself. Every time it is put into a view it takes
// the selected look, until its owner applies another: when it is made in a view, when
// it moves to another, and when a button made alone is first shown.
//
// The title is drawn in the kept font (else "Lato" at 13) in the title colour,
// raised by two pixels; the icon is the button's image.
class NSButtonColor : public QPushButton, public LayerBacked {
    Q_OBJECT

  public:
    explicit NSButtonColor(QWidget* parent = nullptr);
    NSButtonColor(const QRect& frame, QWidget* parent);
    ~NSButtonColor() override;

    // The looks.
    void select();
    void unselect();
    void desactive();
    void clearBackground();
    void setOrange();
    void setRed();
    void setGrey();
    void setGreen();
    void setTab();
    void setTabBar();

    bool isSelected() const { return bIsSelected_; }
    bool isTab() const { return bIsTab_; }
    bool isTabBar() const { return bIsTabBar_; }
    bool isInProgress() const { return bIsInProgress_; }
    bool isDesactivated() const { return bIsDesactivated_; }

    // Colours the title at once; the kept colour stays as it is.
    void setTextColor(const QColor& color);
    // Keeps the colour as the title colour and applies it.
    void setColor(const QColor& color);
    // Keeps the font for the title; through QWidget the name is Qt's own.
    void setFont(const QFont& font);
    // A new title in the kept colour.
    void setStringValue(const QString& title);
    // The fill behind the title; a clear colour draws none.
    void setBackgroundColor(const QColor& color);
    // The current image becomes the normal one and `image` shows under the pointer;
    // the fill is cleared.
    void setRollOverWith(const QIcon& image);
    void setUnderline();
    // A tab-bar button animates its border, as does a button in progress; a tab adds
    // a border on three sides; any other button shows the new border at once.
    void setBorder(double width, const QColor& color) override;
    void setInProgress(bool inProgress);

    // The opacity while the pointer is away.
    double normalStateAlpha() const { return normalStateAlpha_; }
    void setNormalStateAlpha(double alpha) { normalStateAlpha_ = alpha; }

    // A click, only when enabled and not deactivated.
    void performClick();

    QColor titleColor() const { return titleColor_; }
    std::optional<QColor> savedColor() const { return savedColor_; }
    std::optional<QColor> cellBackgroundColor() const { return cellBackground_; }
    double shownBorderWidth() const;
    double alpha() const { return alpha_; }
    bool isUnderlined() const { return underline_; }
    // The overlay of the tab-bar press flash.
    NSViewColor* background() const { return background_; }
    QSize sizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintAboveChildren(QPainter& painter, const QRectF& bounds) override;

  private:
    // What happens each time the button is put into a view.
    void setUp();
    void setColouredLook(const QColor& title, const QColor& fill);
    void applyKeptColor();
    void pointerEntered();
    void pointerLeft();
    bool ignoresPointer() const;
    void setAlpha(double alpha);
    void animateBorderTo(double width, std::chrono::milliseconds duration);
    void stopBorderAnimation();
    void updateCursor();
    void flashPress();
    QFont titleFont() const;
    void paintTab(QPainter& painter);
    void paintTitleAndImage(QPainter& painter);

    bool bIsSelected_ = false;
    bool bIsTab_ = false;
    bool bIsTabBar_ = false;
    bool bIsInProgress_ = false;
    bool bIsDesactivated_ = false;
    std::optional<QColor> savedColor_;
    std::optional<QFont> savedFont_;
    QIcon imageNormal_;
    QIcon imageRollover_;
    NSViewColor* background_ = nullptr;
    double normalStateAlpha_ = 1.0;
    double alpha_ = 1.0;
    QColor titleColor_;
    std::optional<QColor> cellBackground_;
    bool underline_ = false;
    bool hovering_ = false;
    bool setUpOnce_ = false;
    // The border width on screen while an animation holds it, and where it goes.
    std::optional<double> animatedBorderWidth_;
    std::optional<double> borderAnimationTarget_;
    // The three-sided borders of a tab, each call adding one.
    std::vector<std::pair<double, QColor>> tabBorders_;
};

// The button that shows the link look once loaded from an interface file.
class NSButtonSelect : public NSButtonColor {
    Q_OBJECT

  public:
    explicit NSButtonSelect(QWidget* parent = nullptr);
};
