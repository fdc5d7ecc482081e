/*
 * Paints a check box and a radio button from fixed shapes instead of the platform's style, with
 * the title at their right. Both classes share the helpers that choose colours by the enabled
 * state and that measure and draw the title, and each passes the same title x to painting and to
 * its size hint. The radio button keeps its mixed flag beside Qt's checked state and clears it in
 * the hooks Qt calls when that state is set.
 */
#include "ViewController/Controls/CustomButtonCells.h"

#include "ViewController/Geometry/ControlGeometry.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace geometry = ombrel::ui::geometry;
using ombrel::ui::toQt;

namespace {

// The frame of a check box or radio button: medium grey, light grey when disabled.
QColor frameColor(const QWidget& cell) {
    return cell.isEnabled() ? ombrelMediumGreyColor() : ombrelLightGreyColor();
}

QColor markColor(const QWidget& cell) {
    return cell.isEnabled() ? ombrelGreenColor() : ombrelDisabledGreenColor();
}

QColor titleColor(const QWidget& cell, const std::optional<QColor>& chosen) {
    // A chosen colour also holds while the cell is disabled; only the palette's colour changes
    // with that state.
    if (chosen) {
        return *chosen;
    }
    return cell.palette().color(cell.isEnabled() ? QPalette::Active : QPalette::Disabled,
                                QPalette::WindowText);
}

// The title, centred on the height of the box or circle at the control's top.
void paintTitle(QPainter& painter, const QAbstractButton& cell, double x, double middle,
                const QColor& color) {
    if (cell.text().isEmpty()) {
        return;
    }
    QFontMetricsF metrics(cell.font());
    painter.setFont(cell.font());
    painter.setPen(color);
    // drawText takes the baseline, not the top. With ascent 12 and descent 4 the baseline lies 4
    // below the middle, so the text reaches from 8 above it to 8 below.
    painter.drawText(QPointF(x, middle + (metrics.ascent() - metrics.descent()) / 2), cell.text());
}

QSize cellSizeHint(const QAbstractButton& cell, double titleX) {
    QFontMetricsF metrics(cell.font());
    // Without a title the width is the box image's alone; with one, 2 spare pixels follow the
    // text. Fractions are rounded up below so that nothing is cut: 45.2 becomes 46.
    double width = cell.text().isEmpty() ? geometry::kCheckboxImageFrame.width
                                         : titleX + metrics.horizontalAdvance(cell.text()) + 2;
    double height = std::max(geometry::kCheckboxImageFrame.height, metrics.height());
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

}  // namespace

CustomCheckboxCell::CustomCheckboxCell(QWidget* parent) : QCheckBox(parent) {}

CustomCheckboxCell::CustomCheckboxCell(const QString& title, QWidget* parent)
    : QCheckBox(title, parent) {}

void CustomCheckboxCell::setTextColor(const QColor& color) {
    titleColor_ = color;
    update();
}

QSize CustomCheckboxCell::sizeHint() const {
    return cellSizeHint(*this, geometry::kCheckboxTitleX);
}

// The whole widget takes the click, blank parts included. The base class would ask the platform's
// style for the area, which need not match the shapes painted here.
bool CustomCheckboxCell::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void CustomCheckboxCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    geometry::CheckboxDrawing drawing = geometry::checkboxDrawing(geometry::kCheckboxImageFrame);
    // The inner square is cleared again, which on the platform leaves what lies
    // beneath: here it is simply not painted.
    QPainterPath frame;
    // Under the odd-even rule a point inside both rectangles counts as outside, so the fill covers
    // only the ring between them.
    frame.setFillRule(Qt::OddEvenFill);
    frame.addRect(toQt(drawing.box));
    frame.addRect(toQt(drawing.inner));
    painter.fillPath(frame, frameColor(*this));
    // A partially checked box gets the same mark as a checked one.
    if (checkState() != Qt::Unchecked) {
        QPen pen(markColor(*this), geometry::kCheckMarkLineWidth, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPointF mark[] = {toQt(drawing.mark[0]), toQt(drawing.mark[1]), toQt(drawing.mark[2])};
        painter.drawPolyline(mark, 3);
    }
    paintTitle(painter, *this, geometry::kCheckboxTitleX, geometry::kCheckboxImageFrame.midY(),
               titleColor(*this, titleColor_));
}

CustomRadioCell::CustomRadioCell(QWidget* parent) : QRadioButton(parent) {}

CustomRadioCell::CustomRadioCell(const QString& title, QWidget* parent)
    : QRadioButton(title, parent) {}

void CustomRadioCell::setTextColor(const QColor& color) {
    titleColor_ = color;
    update();
}

void CustomRadioCell::setMixed(bool mixed) {
    if (mixed) {
        // Qt does not let the checked button of an exclusive group be unchecked this way, so a
        // button can be checked and mixed at once; painting therefore tests both.
        setChecked(false);
    }
    // Set after setChecked, which runs checkStateSet and would clear the flag again. Passing false
    // only drops the flag and does not check the button.
    mixed_ = mixed;
    update();
}

// Qt calls this from setChecked, so a state set by code ends the mixed state.
void CustomRadioCell::checkStateSet() {
    mixed_ = false;
    QRadioButton::checkStateSet();
}

// Runs when a click advances the state, which ends the mixed state too.
void CustomRadioCell::nextCheckState() {
    mixed_ = false;
    QRadioButton::nextCheckState();
}

QSize CustomRadioCell::sizeHint() const {
    return cellSizeHint(*this, geometry::kRadioTitleX);
}

bool CustomRadioCell::hitButton(const QPoint& position) const {
    return rect().contains(position);
}

void CustomRadioCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(frameColor(*this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(toQt(geometry::kRadioCircle));
    // The dot shows the state on alone, never the mixed state.
    if (isChecked() && !mixed_) {
        // The outline in the mark's own colour widens the dot by half a pixel all round.
        painter.setPen(QPen(markColor(*this), 1));
        painter.setBrush(markColor(*this));
        painter.drawEllipse(toQt(geometry::kRadioDot));
    }
    paintTitle(painter, *this, geometry::kRadioTitleX, geometry::kRadioCircle.midY(),
               titleColor(*this, titleColor_));
}
