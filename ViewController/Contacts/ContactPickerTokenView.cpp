/*
 * Lays out one token of the picker, either as a contact's name with an optional remove button or
 * as a text field for input. Both setContact() and setInput() create the label on first need,
 * measure a text in the label's font, derive the frames from that width, resize the token and then
 * place the children. That order matters, because placing flips coordinates by the token's current
 * height. Removal goes back to the picker, which must be set before setContact() since it decides
 * whether there is a button.
 */
#include "ViewController/Contacts/ContactPickerTokenView.h"

#include "ViewController/Contacts/TokensView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Geometry/TokensGeometry.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Contact.h"

#include <QIcon>

namespace {

namespace geometry = ombrel::ui::geometry;

constexpr double kContactTextSize = 11;
constexpr double kInputTextSize = 13;
constexpr double kContactCornerRadius = 12;
// Spaces after the name leave room for the remove button, or a margin without one.
constexpr int kEditablePadding = 10;
constexpr int kReadOnlyPadding = 5;

}  // namespace

ContactPickerTokenView::ContactPickerTokenView(const QRect& frame, QWidget* parent)
    : QWidget(parent) {
    // Only the position lasts: setContact() and setInput() both resize the token to its measured
    // text.
    setGeometry(frame);
}

ContactPickerTokenView::~ContactPickerTokenView() = default;

QString ContactPickerTokenView::tokenText(const QString& nickName, bool editable) {
    // "Ann" becomes 13 characters in an editable picker and 8 in a read-only one. The spaces are
    // measured with the name, which is how the token grows wide enough.
    return nickName + QString(editable ? kEditablePadding : kReadOnlyPadding, QLatin1Char(' '));
}

// Resize the token before calling this. In a token 24 high, a child 16 high at y = 2 from the
// bottom gets its top at 24 - 2 - 16 = 6. The "this->" is needed because the parameter hides the
// method height().
void ContactPickerTokenView::place(QWidget& child, double x, double y, double width,
                                   double height) {
    child.setGeometry(
        ombrel::ui::toWidgetRect(geometry::Rect{x, y, width, height}, this->height()));
}

void ContactPickerTokenView::makeNameLabel() {
    if (nameLabel_ != nullptr) {
        return;
    }
    nameLabel_ = new NSTextFieldColor(QRect(), this);
    const geometry::Rect& start = geometry::kTokenLabelStartFrame;
    place(*nameLabel_, start.x, start.y, start.width, start.height);
    // Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
    nameLabel_->show();
}

void ContactPickerTokenView::setContact(const std::shared_ptr<Contact>& contact) {
    // Held weakly, so contact() may later give null although the name is still displayed.
    contact_ = contact;
    isInput_ = false;
    makeNameLabel();
    const bool editable = delegate_ && delegate_->bIsEditable();
    const QString text =
        tokenText(contact ? QString::fromStdString(contact->nickName()) : QString(), editable);
    nameLabel_->setEditable(false);
    nameLabel_->setFont(Theme::defaultFontOfSize(kContactTextSize));
    nameLabel_->setText(text);
    ombrel::ui::recolourTextField(*nameLabel_->textfield(), ombrelWhiteColor());
    nameLabel_->setBorder(0, Qt::transparent);
    nameLabel_->setBackgroundColor(ombrelDarkGreyColor());
    nameLabel_->setCornerRadius(kContactCornerRadius);
    // Measured after the font is set, since the width depends on it.
    width_ = static_cast<float>(NSTextFieldColor::widthOfString(text, nameLabel_->font()));

    const geometry::ContactTokenFrames frames = geometry::contactTokenFrames(width_);
    resize(static_cast<int>(frames.token.width), static_cast<int>(frames.token.height));
    place(*nameLabel_, frames.label.x, frames.label.y, frames.label.width, frames.label.height);
    if (editable) {
        // Created and connected once, so a second setContact() does not make one click remove
        // twice.
        if (deleteButton_ == nullptr) {
            deleteButton_ = new NSButtonColor(QRect(), this);
            connect(deleteButton_, &QPushButton::clicked, this, [this] { deselectContact(); });
        }
        const geometry::Rect& button = frames.deleteButton;
        place(*deleteButton_, button.x, button.y, button.width, button.height);
        deleteButton_->setStringValue(QString());
        deleteButton_->clearBackground();
        const QIcon image(ombrel::ui::imageNamed(QStringLiteral("deleteContactPicker")));
        deleteButton_->setIcon(image);
        // Uses the size that place() has just given the button.
        deleteButton_->setIconSize(deleteButton_->size());
        deleteButton_->setRollOverWith(image);
        deleteButton_->show();
        // Keeps the button above the label, whose trailing spaces lie beneath it.
        deleteButton_->raise();
    }
}

void ContactPickerTokenView::setInput(const QString& text) {
    isInput_ = true;
    // The field is styled only when it is created; later calls just replace the text, so the font
    // measured below stays the same.
    if (nameLabel_ == nullptr) {
        makeNameLabel();
        nameLabel_->setEditable(true);
        nameLabel_->setFont(Theme::defaultFontOfSize(kInputTextSize));
        ombrel::ui::recolourTextField(*nameLabel_->textfield(), ombrelDarkGreyColor());
        nameLabel_->setBackgroundColor(Qt::transparent);
        nameLabel_->setCornerRadius(0);
        nameLabel_->setPlaceholder(QString::fromLatin1(TokensView::kInputPlaceholder));
        nameLabel_->setValidOnChange(true);
        nameLabel_->setAsExternalError(true);
        nameLabel_->setNotDisplayInternalErrors(true);
    }
    nameLabel_->setText(text);
    // Measured by the placeholder, whatever is typed or a later placeholder says.
    width_ = static_cast<float>(NSTextFieldColor::widthOfString(
        QString::fromLatin1(TokensView::kInputPlaceholder), nameLabel_->font()));
    const geometry::InputTokenFrames frames = geometry::inputTokenFrames(width_);
    resize(static_cast<int>(frames.token.width), static_cast<int>(frames.token.height));
    place(*nameLabel_, frames.label.x, frames.label.y, frames.label.width, frames.label.height);
    validInput();
}

void ContactPickerTokenView::deselectContact() {
    if (delegate_) {
        // The contact passed is null if it no longer exists. Nothing may follow this call, as the
        // picker lets its tokens go when the list changes.
        delegate_->removeContactOfToken(contact_.lock());
    }
}

void ContactPickerTokenView::validInput() {
    // Can be called before either setter has made the field.
    if (nameLabel_ != nullptr) {
        nameLabel_->setBorder(0, Qt::transparent);
    }
}
