#include "ViewController/Controls/CustomActivityIndicator.h"

#include "ViewController/Geometry/ControlGeometry.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Shell/UiSettings.h"

#include <QLabel>

namespace geometry = ombrel::ui::geometry;

CustomActivityIndicator::CustomActivityIndicator(QWidget* parent) : QWidget(parent) {
    for (int frame = 1; frame <= kFrameCount; ++frame) {
        imagesArray_.push_back(ombrel::ui::imageNamed(QString("wait4[%1].png").arg(frame)));
    }
    // One timer, restarted at every step: a restart can never leave a second chain.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &CustomActivityIndicator::step);
    imageView_ = new QLabel(this);
    imageView_->setAlignment(Qt::AlignCenter);
    imageView_->setAttribute(Qt::WA_TranslucentBackground);
    startAnimating();
}

CustomActivityIndicator::CustomActivityIndicator(const QRect& frame, QWidget* parent)
    : CustomActivityIndicator(parent) {
    setGeometry(frame);
    // The first frame was placed for the size before; place it for this one.
    imageView_->setGeometry(ombrel::ui::toWidgetRect(
        geometry::activityImageFrame({static_cast<double>(width()), static_cast<double>(height())}),
        height()));
}

void CustomActivityIndicator::startAnimating() {
    num_ = 0;
    // Shown in its parent; without one, showing would open a window of its own.
    if (parentWidget() != nullptr) {
        show();
    }
    bWantStop_ = false;
    timer_.stop();
    step();
}

void CustomActivityIndicator::stopAnimating() {
    bWantStop_ = true;
    if (hidesWhenStopped_) {
        hide();
    }
    timer_.stop();
}

void CustomActivityIndicator::step() {
    if (bWantStop_) {
        return;
    }
    const geometry::Size size{static_cast<double>(width()), static_cast<double>(height())};
    imageView_->setGeometry(
        ombrel::ui::toWidgetRect(geometry::activityImageFrame(size), size.height));
    imageView_->setPixmap(imagesArray_[static_cast<std::size_t>(num_)]);
    const int shown = num_;
    num_ = (num_ + 1) % static_cast<int>(imagesArray_.size());
    timer_.start(ombrel::ui::UiSettings::current().activityIndicatorStep);
    emit frameShown(shown);
}
