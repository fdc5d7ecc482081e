/*
 * Lets the user replace the avatar with a picture from a file. The pointer events keep a hover
 * flag that the painting reads to lay a shade and a badge over the image, and a left click opens
 * the chooser. Hovering, clicking and painting each ask editing(), so both switches must be on. A
 * picked file is cropped to a square, set as the image, and only then announced to the delegate.
 */
#include "ViewController/Avatar/RZEditableImageView.h"

#include "ViewController/Avatar/AvatarPictures.h"
#include "ViewController/Resources/Resources.h"
#include "platform/log/Log.h"

#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr std::string_view kTag = "RZEditableImageView";
// The badge's lower-left corner stands this far in from the right and bottom edges.
constexpr int kBadgeMargin = 5;

QString chooseImageFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QObject::tr("Choose a picture"), QString(),
                                        QObject::tr("Images (*.png *.jpg *.jpeg)"));
}

}  // namespace

RZEditableImageView::RZEditableImageView(QWidget* parent)
    : AvatarImageView(parent), fileChooser_(chooseImageFile) {
    setAttribute(Qt::WA_Hover);
}

void RZEditableImageView::setEditable(bool editable) {
    rzeditable_ = editable;
    update();
}

void RZEditableImageView::setRzenabled(bool enabled) {
    rzenabled_ = enabled;
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void RZEditableImageView::enterEvent(QEnterEvent* event) {
    AvatarImageView::enterEvent(event);
    if (editing()) {
        isHovering_ = true;
        update();
    }
}

void RZEditableImageView::leaveEvent(QEvent* event) {
    AvatarImageView::leaveEvent(event);
    if (editing()) {
        isHovering_ = false;
        update();
    }
}

void RZEditableImageView::mousePressEvent(QMouseEvent* event) {
    AvatarImageView::mousePressEvent(event);
    if (editing() && event->button() == Qt::LeftButton) {
        launchPictureChooser();
    }
}

// Asks editing() again because a switch can go off while the pointer is still over the image; the
// update() in the setter then clears the overlay.
void RZEditableImageView::paintAboveImage(QPainter& painter) {
    if (!isHovering_ || !editing()) {
        return;
    }
    painter.fillRect(rect(), QColor(0, 0, 0, 102));
    const QPixmap badge = ombrel::ui::imageNamed(QStringLiteral("imageview_dropdown.png"));
    if (!badge.isNull()) {
        // The device independent size keeps the place right on dense screens: a 40 × 40 pixmap
        // with ratio 2 counts as 20 × 20, so in a view 100 wide it starts at 100 - 20 - 5 = 75.
        const QSize size = badge.deviceIndependentSize().toSize();
        painter.drawPixmap(width() - size.width() - kBadgeMargin,
                           height() - kBadgeMargin - size.height(), badge);
    }
}

void RZEditableImageView::launchPictureChooser() {
    // Calling an empty std::function would throw, so a chooser that was reset counts as no choice.
    const QString path = fileChooser_ ? fileChooser_(this) : QString();
    if (path.isEmpty()) {
        return;
    }
    // A file that cannot be read leaves the present image in place, and the delegate hears
    // nothing.
    std::optional<QImage> picture = ombrel::ui::avatar::squarePictureFromFile(path);
    if (!picture) {
        platform::log::warning(kTag, "the chosen file holds no picture that can be read");
        return;
    }
    setImage(std::move(picture));
    if (auto listener = delegate_.lock()) {
        listener->imageViewChanged();
    }
}
