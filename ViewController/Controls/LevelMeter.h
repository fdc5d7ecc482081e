#pragma once

#include "ViewController/Controls/LayerBacked.h"

#include <QColor>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

// One band of a level meter: levels up to `maxValue` show in `color`.
class LevelMeterColorThreshold {
  public:
    LevelMeterColorThreshold(double maxValue, QColor color)
        : maxValue_(maxValue), color_(std::move(color)) {}

    double maxValue() const { return maxValue_; }
    void setMaxValue(double maxValue) { maxValue_ = maxValue; }
    QColor color() const { return color_; }
    void setColor(const QColor& color) { color_ = color; }

  private:
    double maxValue_;
    QColor color_;
};

// An audio level between 0 and 1 as a column of lights or, with no lights, as a
// continuous bar: green up to 0.7, yellow up to 0.9, red above. Vertical when it is
// made taller than wide. Setting a value does not redraw: the owner asks for that.
class LevelMeter : public QWidget, public LayerBacked {
    Q_OBJECT

  public:
    // As an interface file makes it: the orientation comes from its frame when it is
    // first shown, unless set before.
    explicit LevelMeter(QWidget* parent = nullptr);
    LevelMeter(const QRect& frame, QWidget* parent);

    double level() const { return level_; }
    void setLevel(double level) { level_ = level; }
    double peakLevel() const { return peakLevel_; }
    void setPeakLevel(double peakLevel) { peakLevel_ = peakLevel; }
    std::uint64_t numLights() const { return numLights_; }
    void setNumLights(std::uint64_t numLights) { numLights_ = numLights; }
    bool isVertical() const { return vertical_.value_or(height() > width()); }
    void setVertical(bool vertical) { vertical_ = vertical; }
    std::optional<QColor> bgColor() const { return bgColor_; }
    void setBgColor(std::optional<QColor> color) { bgColor_ = std::move(color); }
    std::optional<QColor> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<QColor> color) { borderColor_ = std::move(color); }
    bool variableLightIntensity() const { return variableLightIntensity_; }
    void setVariableLightIntensity(bool variable) { variableLightIntensity_ = variable; }

    std::vector<LevelMeterColorThreshold>& colorThresholds() { return colorThresholds_; }
    std::uint64_t numColorThresholds() const { return numColorThresholds_; }
    void setNumColorThresholds(std::uint64_t count) { numColorThresholds_ = count; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void performInit();

    std::uint64_t numLights_ = 0;
    double level_ = 0;
    double peakLevel_ = 0;
    std::vector<LevelMeterColorThreshold> colorThresholds_;
    std::uint64_t numColorThresholds_ = 3;
    std::optional<bool> vertical_;
    bool variableLightIntensity_ = true;
    std::optional<QColor> bgColor_;
    std::optional<QColor> borderColor_;
};
