/*
 * Wraps one replaceable Qt widget (line edit, multi-line editor or label) in a coloured view and
 * checks its text. Exactly one of the three typed pointers matches the current inner widget, and
 * reading, writing and key handling branch on them. Edits and the end of editing arrive through Qt
 * signals or the event filter and lead to the rule run, which calls setValid or
 * setErrorWithMessage. The error bubble is another object of this same class, made read-only and
 * placed in the parent view. Validity reports reach the delegate at once, while its other calls
 * wait until the current event is done.
 */
#include "ViewController/Controls/NSTextFieldColor.h"

#include "ViewController/Controls/TextFieldRules.h"
#include "ViewController/Geometry/TextFieldGeometry.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "platform/log/Log.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace {

namespace geometry = ombrel::ui::geometry;

constexpr std::string_view kTag = "NSTextFieldColor";

geometry::Size sizeOf(const QWidget& view) {
    return geometry::Size{static_cast<double>(view.width()), static_cast<double>(view.height())};
}

// A view's frame, bottom-up in its parent.
geometry::Rect bottomUpFrame(const QWidget& view) {
    // A view with no parent has no height to flip against, so zero stands in. Flipped frames can
    // be compared only between views that share a parent.
    const double parentHeight = view.parentWidget() != nullptr ? view.parentWidget()->height() : 0;
    return geometry::flipped(ombrel::ui::fromQt(QRectF(view.geometry())), parentHeight);
}

void setTextColour(QWidget& inner, const QColor& colour) {
    // Line edits and multi-line editors draw their text with the Text role, a label with
    // WindowText. Setting both lets one call serve whichever inner widget is in place.
    QPalette palette = inner.palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::WindowText, colour);
    inner.setPalette(palette);
}

// The inner field draws nothing around or behind its text.
void makeBare(QWidget& inner) {
    // Starts from the widget's current palette, so a text colour set earlier survives a second
    // call.
    QPalette palette = inner.palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, ombrelLightGreyColor());
    inner.setPalette(palette);
    // This runs again on each swap of the inner widget and from setPlaceholder, and turns the
    // focus ring off each time. A ring wanted through setFocusRingType has to be asked for after
    // those calls.
    inner.setAttribute(Qt::WA_MacShowFocusRect, false);
    if (auto* line = qobject_cast<QLineEdit*>(&inner)) {
        line->setFrame(false);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(&inner)) {
        multi->setFrameShape(QFrame::NoFrame);
        multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        multi->document()->setDocumentMargin(0);
    }
}

// The Enter key of the number pad carries KeypadModifier, so that flag is masked out before the
// test. Any other modifier, as in Shift+Enter, makes this false.
bool isReturn(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

NSTextFieldColor::NSTextFieldColor(QWidget* parent) : NSViewColor(parent) {
    initWithFrame();
    // What the interface file's field gets once loaded.
    setBorder(1.0, ombrelLightGreyColor());
}

NSTextFieldColor::NSTextFieldColor(const QRect& frame, QWidget* parent)
    : NSViewColor(frame, parent) {
    initWithFrame();
}

NSTextFieldColor::~NSTextFieldColor() {
    // The bubble is a child of the parent view, not of this field, so Qt would leave it on screen
    // after the field is gone. If the parent has already deleted it, the QPointer is null and
    // nothing happens.
    removeBubble();
}

void NSTextFieldColor::initWithFrame() {
    // Font and text colour must be set before the inner field is made, because replaceInnerField
    // copies both onto the new widget.
    font_ = Theme::defaultFontOfSize(Theme::kTextFieldSize);
    textColor_ = ombrelDefaultTextColor();
    replaceInnerField(new QLineEdit(this));
    notDisplayInternalErrors_ = false;
    changeColor(ombrelWhiteColor());
}

void NSTextFieldColor::replaceInnerField(QWidget* inner) {
    // The old state is read while the typed pointers still refer to the old widget. On the first
    // call there is none, so the text starts empty and the field enabled.
    const QString text = textfield_ != nullptr ? getText() : QString();
    const QString placeholder = lineEdit_ != nullptr ? lineEdit_->placeholderText() : QString();
    const bool enabled = textfield_ == nullptr || textfield_->isEnabled();
    if (textfield_ != nullptr) {
        textfield_->removeEventFilter(this);
        textfield_->hide();
        // Deletion waits for the event loop, since a swap may be requested from inside one of the
        // old widget's own signals or events.
        textfield_->deleteLater();
    }
    textfield_ = inner;
    lineEdit_ = qobject_cast<QLineEdit*>(inner);
    multiLineEdit_ = qobject_cast<QPlainTextEdit*>(inner);
    label_ = qobject_cast<QLabel*>(inner);
    makeBare(*inner);
    inner->setFont(font_);
    setTextColour(*inner, textColor_);
    inner->setEnabled(enabled);
    if (lineEdit_ != nullptr) {
        lineEdit_->setText(text);
        lineEdit_->setPlaceholderText(placeholder);
        lineEdit_->setEchoMode(secure_ ? QLineEdit::Password : QLineEdit::Normal);
    } else if (multiLineEdit_ != nullptr) {
        multiLineEdit_->setPlainText(text);
    } else if (label_ != nullptr) {
        // Plain text stops the label from reading markup: a message holding "<b>" shows those
        // three characters instead of turning bold.
        label_->setTextFormat(Qt::PlainText);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label_->setText(text);
    }
    inner->installEventFilter(this);
    // Connected after the text is carried over, because setPlainText emits textChanged and would
    // otherwise start a check during the swap.
    connectEditing();
    placeInnerField();
    inner->show();
}

void NSTextFieldColor::connectEditing() {
    if (lineEdit_ != nullptr) {
        // textEdited reports typing but not setText, so text set by code in a line edit starts no
        // check. The multi-line editor's textChanged reports both. That editor has no
        // editingFinished signal either, so eventFilter checks it when focus leaves.
        connect(lineEdit_, &QLineEdit::textEdited, this, &NSTextFieldColor::textDidChange);
        connect(lineEdit_, &QLineEdit::editingFinished, this, [this] { validationCheck(); });
    } else if (multiLineEdit_ != nullptr) {
        connect(multiLineEdit_, &QPlainTextEdit::textChanged, this,
                &NSTextFieldColor::textDidChange);
    }
}

void NSTextFieldColor::placeInnerField() {
    if (textfield_ != nullptr) {
        // The inner frame is computed bottom-up from this view's size; toWidgetRect needs the
        // view's height to turn it into Qt's top-down coordinates. It must be redone after each
        // resize and each swap.
        textfield_->setGeometry(
            ombrel::ui::toWidgetRect(geometry::innerTextFieldFrame(sizeOf(*this)), height()));
    }
}

void NSTextFieldColor::resizeEvent(QResizeEvent* event) {
    NSViewColor::resizeEvent(event);
    placeInnerField();
}

void NSTextFieldColor::setFont(const QFont& font) {
    font_ = font;
    textfield_->setFont(font);
}

void NSTextFieldColor::setFocusRingType(FocusRing type) {
    textfield_->setAttribute(Qt::WA_MacShowFocusRect, type != FocusRing::None);
}

void NSTextFieldColor::setText(const QString& text) {
    // Null and empty differ here: QString() leaves the text alone, while "" clears it.
    if (text.isNull()) {
        return;
    }
    if (lineEdit_ != nullptr) {
        lineEdit_->setText(text);
    } else if (multiLineEdit_ != nullptr) {
        multiLineEdit_->setPlainText(text);
    } else if (label_ != nullptr) {
        label_->setText(text);
    }
}

QString NSTextFieldColor::getText() const {
    if (lineEdit_ != nullptr) {
        return lineEdit_->text();
    }
    if (multiLineEdit_ != nullptr) {
        return multiLineEdit_->toPlainText();
    }
    return label_ != nullptr ? label_->text() : QString();
}

float NSTextFieldColor::getTextWidth() const {
    return static_cast<float>(widthOfString(getText(), font_));
}

double NSTextFieldColor::widthOfString(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void NSTextFieldColor::setPlaceholder(const QString& placeholder) {
    if (lineEdit_ != nullptr) {
        lineEdit_->setPlaceholderText(placeholder);
    } else if (multiLineEdit_ != nullptr) {
        multiLineEdit_->setPlaceholderText(placeholder);
    }
    makeBare(*textfield_);
}

void NSTextFieldColor::setEnabled(bool enabled) {
    NSViewColor::setEnabled(enabled);
    textfield_->setEnabled(enabled);
    // Either border replaces the one on screen, including the red border of a failed rule.
    if (enabled) {
        setBorder(1.0, ombrelLightGreyColor());
    } else {
        setBorder(1.0, QColor::fromRgbF(0.8F, 0.8F, 0.8F, 0.5F));
    }
}

void NSTextFieldColor::setBackgroundColor(const QColor& color) {
    changeColor(color);
}

void NSTextFieldColor::setSecure() {
    // The flag is kept as well as applied, so that a line edit created by a later swap is masked
    // too.
    secure_ = true;
    if (lineEdit_ != nullptr) {
        lineEdit_->setEchoMode(QLineEdit::Password);
    }
}

void NSTextFieldColor::setEditable(bool editable) {
    // Leaving early avoids a needless swap, which would lose the cursor, the selection and the
    // undo history.
    if (editable == isEditable()) {
        return;
    }
    if (editable) {
        replaceInnerField(bAcceptMultiline_ ? static_cast<QWidget*>(new QPlainTextEdit(this))
                                            : new QLineEdit(this));
    } else {
        replaceInnerField(new QLabel(this));
    }
}

bool NSTextFieldColor::isEditable() const {
    return label_ == nullptr;
}

void NSTextFieldColor::setBAcceptMultiline(bool value) {
    if (value == bAcceptMultiline_) {
        return;
    }
    bAcceptMultiline_ = value;
    // A read-only field keeps its label; the new value then decides which editor the next
    // setEditable(true) creates.
    if (isEditable()) {
        replaceInnerField(value ? static_cast<QWidget*>(new QPlainTextEdit(this))
                                : new QLineEdit(this));
    }
}

void NSTextFieldColor::setKey(const QString& key) {
    userDefaultsKey_ = key;
    std::optional<nlohmann::json> stored = SettingsService::stringForKey(key.toStdString());
    // A missing value, or one that is not a JSON string, leaves the current text in place;
    // get<std::string> would throw on another type.
    if (stored && stored->is_string()) {
        setText(QString::fromStdString(stored->get<std::string>()));
    }
}

void NSTextFieldColor::addValidationType(const QString& rule, const QString& message) {
    // Rules run in the order they were first added. Adding one again keeps its place and changes
    // just its message.
    auto existing = std::find_if(validationTypes_.begin(), validationTypes_.end(),
                                 [&](const auto& entry) { return entry.first == rule; });
    if (existing != validationTypes_.end()) {
        existing->second = message;
        return;
    }
    validationTypes_.emplace_back(rule, message);
}

void NSTextFieldColor::addValidationType(const QString& rule, const QString& message,
                                         int parameter) {
    addValidationType(rule, message);
    // The field holds a single minimum, so the latest call sets it for the rule.
    minimumLength_ = parameter;
}

void NSTextFieldColor::addValidationType(const QString& rule, const QString& message,
                                         NSTextFieldColor* compareTextField) {
    addValidationType(rule, message);
    compareTextField_ = compareTextField;
}

bool NSTextFieldColor::hasRule(const QString& rule) const {
    return std::any_of(validationTypes_.begin(), validationTypes_.end(),
                       [&](const auto& entry) { return entry.first == rule; });
}

bool NSTextFieldColor::runRule(const QString& rule) const {
    const QString text = getText();
    if (rule == kValidateNotEmpty) {
        return ombrel::ui::rules::validateNotEmpty(text);
    }
    if (rule == kValidateEmail) {
        return ombrel::ui::rules::validateEmail(text);
    }
    if (rule == kValidateMinimumLength) {
        return ombrel::ui::rules::validateMinimumLength(text, minimumLength_);
    }
    if (rule == kValidateMatchesConfirmation) {
        // The other field is held by a QPointer: if it was never given or has been destroyed, the
        // rule fails.
        return compareTextField_ != nullptr &&
               ombrel::ui::rules::validateMatchesConfirmation(text, compareTextField_->getText());
    }
    if (rule == kValidateNotAlphaSpaces) {
        return ombrel::ui::rules::validateNotAlphaSpaces(text);
    }
    platform::log::warning(kTag, "No check is named " + rule.toStdString() + "; it is skipped");
    return true;
}

bool NSTextFieldColor::validationCheck() {
    QString text = getText();
    // With the email rule alone, surrounding spaces are removed and the result is written back,
    // because runRule reads the text from the widget again.
    if (validationTypes_.size() == 1 && validationTypes_.front().first == kValidateEmail) {
        text = text.trimmed();
        setText(text);
    }
    // An empty text is let through unless not-empty is among the rules: no other rule sees it, not
    // even a minimum length, and no error is shown.
    if (text.isEmpty() && !hasRule(kValidateNotEmpty)) {
        if (asExternalError_) {
            reportValidity(false);
        }
    } else {
        // A copy: a delegate told of an error may add rules.
        const auto rules = validationTypes_;
        for (const auto& [rule, message] : rules) {
            // After a failure this still names the rule that failed.
            currentKeyChecked_ = rule;
            if (!runRule(rule)) {
                setErrorWithMessage(message);
                return false;
            }
            setValid();
        }
    }
    if (validationDelegate_.lock()) {
        tellDelegateLater([](NSTextFieldValidationDelegate& delegate, NSTextFieldColor& field) {
            delegate.externValidationForTextField(field);
        });
    }
    return true;
}

void NSTextFieldColor::tellDelegateLater(
    std::function<void(NSTextFieldValidationDelegate&, NSTextFieldColor&)> call) {
    ombrel::ui::animations::after(this, std::chrono::milliseconds(0),
                                  [this, call = std::move(call)] {
                                      // The delegate is looked up when the call runs, not when it
                                      // is queued. One destroyed in between is skipped, and one
                                      // set in between gets the call.
                                      if (auto delegate = validationDelegate_.lock()) {
                                          call(*delegate, *this);
                                      }
                                  });
}

bool NSTextFieldColor::requieredCheck() {
    if (getText().isEmpty()) {
        setErrorWithMessage(ombrel::ui::localizedString("required_key"));
        return false;
    }
    return validationCheck();
}

void NSTextFieldColor::reportValidity(bool valid) {
    if (auto delegate = validationDelegate_.lock()) {
        delegate->externErrorForTextField(*this, valid);
    }
}

void NSTextFieldColor::setValid() {
    if (asExternalError_) {
        reportValidity(true);
    }
    // Corner radius and border undo what setErrorWithMessage set; the two methods have to be kept
    // in step.
    setCornerRadius(0);
    setBorder(1.0, ombrelLightGreyColor());
    removeBubble();
    if (!userDefaultsKey_.isEmpty()) {
        SettingsService::setString(getText().toStdString(), userDefaultsKey_.toStdString());
    }
}

void NSTextFieldColor::removeBubble() {
    if (error_) {
        NSTextFieldColor* bubble = error_;
        // Cleared at once because the bubble lives on until deleteLater takes effect. Otherwise a
        // new error in the same turn would reuse a bubble about to be deleted.
        error_ = nullptr;
        ombrel::ui::setViewAlpha(*bubble, 0);
        bubble->hide();
        bubble->deleteLater();
    }
}

void NSTextFieldColor::setErrorWithMessage(const QString& message) {
    if (asExternalError_) {
        // Reporting and display are independent: the delegate hears of the failure even when
        // notDisplayInternalErrors_ then suppresses the red border and the bubble.
        reportValidity(false);
    }
    if (notDisplayInternalErrors_) {
        return;
    }
    setCornerRadius(2.0);
    setBorder(3.0, ombrelRedColor());
    displayErrorWithText(message);
}

void NSTextFieldColor::displayErrorWithText(const QString& message) {
    QWidget* superview = parentWidget();
    if (superview == nullptr) {
        return;
    }
    // A bubble already on screen keeps its frame; it just takes the new text and fades in again.
    if (!error_) {
        const geometry::Rect field = bottomUpFrame(*this);
        const geometry::Size superSize = sizeOf(*superview);
        const geometry::BubbleLayout layout = geometry::bubbleLayout(field, superSize.width);
        double textHeight = 0;
        if (!message.isEmpty()) {
            // A negative text width is raised to zero. The measured height is capped at the box
            // height, since wrapped text can run past the box, then rounded up to whole pixels:
            // 30.2 becomes 31.
            const QRectF box(0, 0, std::max(0.0, layout.textWidth), geometry::kBubbleTextBoxHeight);
            textHeight = std::min(
                geometry::kBubbleTextBoxHeight,
                QFontMetricsF(font_).boundingRect(box, Qt::TextWordWrap, message).height());
            textHeight = std::ceil(textHeight);
        }
        const geometry::Rect frame = geometry::bubbleFrame(field, superSize, textHeight);
        auto* bubble =
            new NSTextFieldColor(ombrel::ui::toWidgetRect(frame, superSize.height), superview);
        bubble->changeColor(ombrelRedColor());
        bubble->setBorder(0, Qt::transparent);
        // This swaps the line edit for a label, so it must come before the inner text is coloured
        // white. The white kept in textColor_ would serve any later swap.
        bubble->setEditable(false);
        bubble->textColor_ = Qt::white;
        setTextColour(*bubble->textfield_, Qt::white);
        ombrel::ui::setViewAlpha(*bubble, 0);
        // A child added to a parent already on screen stays hidden until shown. Opacity is zero by
        // then, so it appears through the fade below.
        bubble->show();
        bubble->raise();
        error_ = bubble;
    }
    error_->setText(message);
    ombrel::ui::fadeView(*error_, 1.0, ombrel::ui::UiSettings::current().errorBubbleFade);
}

void NSTextFieldColor::textDidChange() {
    // Clearing an optional field removes its error straight away. Clearing a required one changes
    // nothing until the edit ends, and other text is checked while typing only when validOnChange_
    // is set.
    if (getText().isEmpty() && !hasRule(kValidateNotEmpty)) {
        setValid();
    } else if (!getText().isEmpty() && validOnChange_) {
        validationCheck();
    }
}

void NSTextFieldColor::moveFocusToFieldBelow() {
    QWidget* superview = parentWidget();
    if (superview == nullptr) {
        return;
    }
    // The two lists run in parallel: the index found among the frames picks the field. Error
    // bubbles are siblings of the same class and drop out because they are not editable.
    std::vector<NSTextFieldColor*> fields;
    std::vector<geometry::Rect> frames;
    for (QWidget* sibling : superview->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* field = qobject_cast<NSTextFieldColor*>(sibling);
        if (field == nullptr || field == this || !field->isEditable() ||
            !field->textfield_->isEnabled()) {
            continue;
        }
        fields.push_back(field);
        frames.push_back(bottomUpFrame(*field));
    }
    // If no field lies below, focus stays where it is, though eventFilter still consumes the Tab.
    if (auto next = geometry::nextFieldBelow(bottomUpFrame(*this), frames)) {
        fields[*next]->textfield_->setFocus(Qt::TabFocusReason);
    }
}

bool NSTextFieldColor::handleCommandKey(QEvent* event) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl must be the sole modifier apart from the number pad's flag, so Ctrl+Shift+Z is left to
    // the inner widget.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) {
        return false;
    }
    const bool hasSelection = lineEdit_ != nullptr ? lineEdit_->hasSelectedText()
                              : multiLineEdit_ != nullptr
                                  ? multiLineEdit_->textCursor().hasSelection()
                                  : false;
    switch (key->key()) {
        case Qt::Key_Z:
            // Qt sends ShortcutOverride before KeyPress for the same stroke. Accepting the first
            // claims the key from window shortcuts; undoing on the second alone keeps one stroke
            // from undoing twice. The key is claimed even with nothing to undo.
            if (event->type() == QEvent::KeyPress) {
                if (lineEdit_ != nullptr && lineEdit_->isUndoAvailable()) {
                    lineEdit_->undo();
                } else if (multiLineEdit_ != nullptr &&
                           multiLineEdit_->document()->isUndoAvailable()) {
                    multiLineEdit_->undo();
                }
            }
            event->accept();
            return true;
        case Qt::Key_X:
        case Qt::Key_C:
            if (!hasSelection) {
                // Not the field's: the window's own shortcuts may take it.
                if (event->type() == QEvent::ShortcutOverride) {
                    // Returning true with the event ignored keeps it from the inner widget, which
                    // would otherwise claim the shortcut for itself.
                    event->ignore();
                    return true;
                }
                return false;
            }
            return false;
        default:
            return false;
    }
}

bool NSTextFieldColor::eventFilter(QObject* watched, QEvent* event) {
    if (watched != textfield_) {
        return NSViewColor::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            return handleCommandKey(event);
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Returning true also stops a multi-line editor from inserting a tab character.
            // Shift+Tab arrives as Key_Backtab, so it does not match and keeps Qt's own behaviour.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
                moveFocusToFieldBelow();
                return true;
            }
            // With line breaks accepted, Return goes on to the editor as ordinary input. Otherwise
            // the delegate's call is queued, so it comes after the check that the line edit runs
            // when it handles this same key.
            if (isReturn(*key) && !bAcceptMultiline_) {
                tellDelegateLater(
                    [](NSTextFieldValidationDelegate& delegate, NSTextFieldColor& field) {
                        delegate.enterPressedTextField(field);
                    });
                return false;  // the line edit ends the edit
            }
            return handleCommandKey(event);
        }
        case QEvent::FocusOut:
            // Restricted to the multi-line editor because a line edit is already checked through
            // editingFinished and would be checked twice.
            if (multiLineEdit_ != nullptr) {
                validationCheck();
            }
            return false;
        default:
            return false;
    }
}
