#pragma once

#include <QWidget>

// The content view of the main window: the side area at the left and the main area
// at the right, laid out by the window's frame rules (the main area as wide as its
// screen; with a conference as the main screen, 10 points in from both edges).
class MainAreasView : public QWidget {
    Q_OBJECT

  public:
    explicit MainAreasView(QWidget* parent = nullptr);

    QWidget* mainView() const { return mainView_; }
    QWidget* sideView() const { return sideView_; }

    double mainAreaWidth() const { return mainAreaWidth_; }
    void setMainAreaWidth(double width);
    // "H:|-10-[_mainView]-10-|" while a conference is the main screen.
    bool mainSpansWindow() const { return mainSpansWindow_; }
    void setMainSpansWindow(bool spans);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void layOut();

    QWidget* mainView_;
    QWidget* sideView_;
    double mainAreaWidth_ = 300;
    bool mainSpansWindow_ = false;
};
