#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <vector>

class QLabel;

// The waiting animation: the seven frames "wait4[1].png" to "wait4[7].png" shown one
// after the other, one step per UiSettings::activityIndicatorStep, from the moment
// it is made until it is stopped. A missing frame is logged once and shows as an
// empty image; the animation goes on over the others.
class CustomActivityIndicator : public QWidget {
    Q_OBJECT

  public:
    explicit CustomActivityIndicator(QWidget* parent = nullptr);
    CustomActivityIndicator(const QRect& frame, QWidget* parent);

    // From the first frame again, shown; never a second chain of steps.
    void startAnimating();
    // Stops after the frame on screen, which stays unless the indicator hides itself.
    void stopAnimating();

    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }

    bool isAnimating() const { return !bWantStop_; }
    // The image view of the frame on screen.
    QLabel* imageView() const { return imageView_; }
    static constexpr int kFrameCount = 7;

  signals:
    // A step has shown the frame of that index.
    void frameShown(int index);

  private:
    void step();

    std::vector<QPixmap> imagesArray_;
    int num_ = 0;
    bool bWantStop_ = false;
    bool hidesWhenStopped_ = false;
    QTimer timer_;
    QLabel* imageView_ = nullptr;
};
