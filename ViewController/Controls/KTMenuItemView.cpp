/*
 * Puts an icon label and a title label inside a flat button and runs a stored callback on its
 * click. The geometry helpers give frames measured bottom-up, and place() turns them into widget
 * coordinates, first for the frame at creation and again at each setTitle. setImageSize only
 * stores the size, so it must come before the setTitle that is to use it.
 */
#include "ViewController/Controls/KTMenuItemView.h"

#include "ViewController/Shell/QtGeometry.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

namespace {

using ombrel::ui::geometry::Size;

constexpr int kIconLeftTitlePoints = 17;
constexpr int kIconAboveTitlePoints = 12;

}  // namespace

// The labels are children of the button and a plain QLabel ignores mouse presses, so a click on
// the icon or title reaches the button.
KTMenuItemView::KTMenuItemView(const QRect& frame, Layout layout, QWidget* parent)
    : QWidget(parent),
      internalButton_(new QPushButton(this)),
      internalLabel_(new QLabel(internalButton_)),
      internalImageView_(new QLabel(internalButton_)),
      itemLayout_(layout) {
    // Comes before place(), which reads the view's height.
    setGeometry(frame);
    internalButton_->setFlat(true);
    internalButton_->setIcon(QIcon(createSelectedFogImageOfFrame(frame)));
    internalLabel_->setTextFormat(Qt::PlainText);
    internalLabel_->setAutoFillBackground(false);
    internalLabel_->setStyleSheet(QStringLiteral("background: transparent; color: white;"));
    QFont font = internalLabel_->font();
    font.setPointSize(layout == Layout::IconLeftOfTitle ? kIconLeftTitlePoints
                                                        : kIconAboveTitlePoints);
    internalLabel_->setFont(font);
    internalImageView_->setScaledContents(true);
    // Connected once and reading action_ at the click, so a later setTitle replaces the action
    // instead of adding one. Until an action is set, a click does nothing.
    connect(internalButton_, &QPushButton::clicked, this, [this] {
        if (action_) {
            action_();
        }
    });
    place(ombrel::ui::geometry::menuItemFramesAtCreation(
        Size{static_cast<double>(frame.width()), static_cast<double>(frame.height())}, layout));
}

KTMenuItemView::KTMenuItemView(const QRect& frame, QWidget* parent)
    : KTMenuItemView(frame, Layout::IconAboveTitle, parent) {}

void KTMenuItemView::setImageSize(QSizeF size) {
    imageWidth_ = size.width();
    imageHeight_ = size.height();
}

void KTMenuItemView::setTitle(const QString& title, const QPixmap& image,
                              std::function<void()> action) {
    const double height = this->height();
    // The title's origin bottom-up, as it stands now.
    const QRect label = internalLabel_->geometry();
    // With height 40, a label at y 5 and 20 high has its bottom-up origin at 40 - 5 - 20 = 15. It
    // must be read before place() moves the label.
    const ombrel::ui::geometry::Point titleOrigin{static_cast<double>(label.x()),
                                                  height - label.y() - label.height()};
    place(ombrel::ui::geometry::menuItemFramesForContent(Size{static_cast<double>(width()), height},
                                                         Size{imageWidth_, imageHeight_},
                                                         itemLayout_, titleOrigin));
    internalLabel_->setText(title);
    internalImageView_->setPixmap(image);
    action_ = std::move(action);
}

// QWidget::setEnabled is not virtual, so a call through a QWidget pointer bypasses this one.
// Disabling the button disables the labels inside it as well.
void KTMenuItemView::setEnabled(bool enabled) {
    internalButton_->setEnabled(enabled);
}

void KTMenuItemView::setTag(int tag) {
    tag_ = tag;
}

// The frames stay as they are, so the new image is scaled into the present icon frame.
void KTMenuItemView::updateButtonImage(const QPixmap& image) {
    internalImageView_->setPixmap(image);
}

QPixmap KTMenuItemView::createSelectedFogImageOfFrame(const QRect& /*frame*/) {
    return {};
}

void KTMenuItemView::place(const ombrel::ui::geometry::MenuItemFrames& frames) {
    const double height = this->height();
    internalButton_->setGeometry(ombrel::ui::toWidgetRect(frames.button, height));
    // Icon and title lie inside the button, so they are converted with the button's height, and
    // the button with the view's.
    internalImageView_->setGeometry(ombrel::ui::toWidgetRect(frames.icon, frames.button.height));
    internalLabel_->setGeometry(ombrel::ui::toWidgetRect(frames.title, frames.button.height));
}
