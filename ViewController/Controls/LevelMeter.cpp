/*
 * Paints the stored level as lights or a bar, with the shapes worked out elsewhere. paintEvent()
 * copies the meter's values into a LevelMeterInput, the geometry functions return rectangles that
 * each carry a band index, and that index picks the colour from colorThresholds_. Both
 * constructors go through performInit(), which has to fill the bands before the first paint.
 */
#include "ViewController/Controls/LevelMeter.h"

#include "ViewController/Geometry/LevelMeterLayout.h"
#include "ViewController/Shell/QtGeometry.h"

#include <QPainter>

namespace geometry = ombrel::ui::geometry;

namespace {

constexpr double kLightCornerRadius = 2;

}  // namespace

LevelMeter::LevelMeter(QWidget* parent)
    : QWidget(parent), LayerBacked(static_cast<QWidget&>(*this)) {
    performInit();
}

LevelMeter::LevelMeter(const QRect& frame, QWidget* parent)
    : QWidget(parent), LayerBacked(static_cast<QWidget&>(*this)) {
    setGeometry(frame);
    performInit();
    // Fixes the orientation at once, so showEvent() leaves it alone: a frame 20 wide and 100 high
    // is vertical, a square one is not.
    vertical_ = frame.height() > frame.width();
    setBorder(0, Qt::transparent);
}

// Appends the bands without clearing the list, so it must run once per meter: a second call would
// leave six entries with numColorThresholds_ still 3.
void LevelMeter::performInit() {
    level_ = 0;
    numLights_ = 0;
    numColorThresholds_ = 3;
    variableLightIntensity_ = true;
    bgColor_ = QColor(Qt::white);
    borderColor_ = QColor(Qt::white);
    colorThresholds_.emplace_back(0.7, QColor::fromRgbF(0.537f, 0.635f, 0.29f));
    colorThresholds_.emplace_back(0.9, QColor::fromRgbF(0.976f, 0.788f, 0.074f));
    colorThresholds_.emplace_back(1.0, QColor::fromRgbF(0.745f, 0.125f, 0.145f));
}

void LevelMeter::showEvent(QShowEvent* event) {
    // The frame an interface file gives is known once the meter is placed.
    if (!vertical_) {
        // From here on the orientation is fixed, and a later resize does not turn the meter.
        vertical_ = height() > width();
    }
    QWidget::showEvent(event);
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool vertical = isVertical();
    // The matrix swaps x and y, so a point (3, 40) in the meter's space lands at (40, 3) in the
    // widget.
    if (!vertical) {
        // The meter's own space runs along its length: across becomes down.
        painter.setTransform(QTransform(0, 1, 1, 0, 0, 0));
    }
    const geometry::Rect meter = geometry::meterRect(
        {static_cast<double>(width()), static_cast<double>(height())}, vertical);

    geometry::LevelMeterInput input;
    input.numLights = numLights_;
    input.level = level_;
    input.peakLevel = peakLevel_;
    input.variableLightIntensity = variableLightIntensity_;
    input.numColorThresholds = numColorThresholds_;
    // Same order as colorThresholds_, because the geometry's band index is used on that list
    // again.
    for (const auto& threshold : colorThresholds_) {
        input.bandMaxValues.push_back(threshold.maxValue());
    }
    auto bandColor = [this](std::size_t band) { return colorThresholds_[band].color(); };

    if (numLights_ > 0) {
        for (const geometry::MeterLight& light : geometry::meterLights(meter, input)) {
            QRectF rect = ombrel::ui::toQt(light.rect);
            if (bgColor_) {
                QPainterPath rounded;
                rounded.addRoundedRect(rect, kLightCornerRadius, kLightCornerRadius);
                painter.fillPath(rounded, *bgColor_);
            }
            if (light.intensity > 0) {
                QColor color = bandColor(light.band);
                // Partial intensity becomes the colour's alpha: at 0.4 the background still shows
                // through by 60 percent.
                if (light.intensity < 1) {
                    color.setAlphaF(static_cast<float>(light.intensity));
                }
                painter.fillRect(rect, color);
            }
            if (borderColor_) {
                painter.setPen(QPen(*borderColor_, 1));
                painter.setBrush(Qt::NoBrush);
                // A pen one unit wide is centred on its path. Moving each edge in by half keeps
                // the line inside: a light from 0 to 10 is stroked along 0.5 and 9.5.
                painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
            }
        }
        return;
    }
    const QRectF whole = ombrel::ui::toQt(meter);
    if (bgColor_) {
        painter.fillRect(whole, *bgColor_);
    }
    for (const geometry::MeterBarSegment& segment : geometry::meterBar(meter, input)) {
        if (!segment.rect.isEmpty()) {
            painter.fillRect(ombrel::ui::toQt(segment.rect), bandColor(segment.band));
        }
    }
    if (borderColor_) {
        painter.setPen(QPen(*borderColor_, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(whole.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
