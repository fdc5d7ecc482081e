/*
 * Shows a number as a centred white label on a coloured, rounded view. The radius and the label's
 * frame come from the size at set-up, which runs at once when a frame is given and at the first
 * show otherwise. A number set before that is kept in current_number_ and written to the label
 * once it exists.
 */
#include "ViewController/Controls/CustomBadge.h"

#include "ViewController/Geometry/ControlGeometry.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QFontDatabase>
#include <QLabel>

namespace geometry = ombrel::ui::geometry;

namespace {

// The badge's number, in the system's bold face at 11 pixels.
QFont badgeFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setBold(true);
    font.setPixelSize(11);
    return font;
}

}  // namespace

CustomBadge::CustomBadge(const QRect& frame, QWidget* parent) : NSViewColor(frame, parent) {
    changeColor(ombrelDarkOrangeColor());
    setUpForFrame();
}

CustomBadge::CustomBadge(QWidget* parent) : NSViewColor(parent) {
    changeColor(ombrelDarkOrangeColor());
}

void CustomBadge::showEvent(QShowEvent* event) {
    // The flag keeps later shows from making a second label.
    if (!setUp_) {
        setUpForFrame();
    }
    NSViewColor::showEvent(event);
}

void CustomBadge::setUpForFrame() {
    setUp_ = true;
    geometry::Size frame{static_cast<double>(width()), static_cast<double>(height())};
    setCornerRadius(geometry::badgeCornerRadius(frame));
    valueBadge_ = new QLabel(this);
    valueBadge_->setTextFormat(Qt::PlainText);
    valueBadge_->setFocusPolicy(Qt::NoFocus);
    valueBadge_->setAttribute(Qt::WA_TranslucentBackground);
    valueBadge_->setAlignment(Qt::AlignCenter);
    valueBadge_->setFont(badgeFont());
    QPalette palette = valueBadge_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    valueBadge_->setPalette(palette);
    valueBadge_->setGeometry(
        ombrel::ui::toWidgetRect(geometry::badgeLabelFrame(frame), frame.height));
    // -1 means that no number was given yet, so the label stays empty.
    if (current_number_ != -1) {
        valueBadge_->setText(QString::asprintf("%d", current_number_));
    }
}

void CustomBadge::setType(std::int32_t type) {
    type_ = type;
    switch (type) {
        case 1:
            changeColor(ombrelGreenColor());
            break;
        case 4:
            changeColor(ombrelOrangeColor());
            break;
        default:
            changeColor(ombrelRedColor());
            break;
    }
}

void CustomBadge::setNumber(std::int32_t number) {
    // Returning here also leaves the visibility alone, so a badge its owner has shown or hidden
    // stays that way.
    if (number == current_number_) {
        return;
    }
    // Stored before the badge is shown: setHidden(false) can run showEvent at once, and
    // setUpForFrame then reads the number from here.
    current_number_ = number;
    setHidden(number <= 0);
    if (valueBadge_ != nullptr) {
        valueBadge_->setText(QString::asprintf("%d", number));
    }
}
