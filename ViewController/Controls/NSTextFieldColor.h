#pragma once

#include "ViewController/Controls/NSTextFieldValidationDelegate.h"
#include "ViewController/Controls/NSViewColor.h"

#include <QFont>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The text input of every form: a coloured, bordered view around a borderless inner
// field (a line edit, with password echo once secure; a multi-line editor when it
// accepts line breaks), which checks its text against named rules. A failing rule
// turns the border red and shows its message in a red bubble beside or under the
// field; passing makes the field valid again. Tab moves to the nearest field below,
// Enter tells the delegate, and Ctrl+Z/X/C/V stand for the command keys. Main thread.
class NSTextFieldColor : public NSViewColor {
    Q_OBJECT

  public:
    // The rules, by the names the screens add them under.
    static constexpr const char* kValidateNotEmpty = "validateNotEmpty:";
    static constexpr const char* kValidateEmail = "validateEmail:";
    static constexpr const char* kValidateMinimumLength = "validateMinimumLength:parameter:";
    static constexpr const char* kValidateMatchesConfirmation =
        "validateMatchesConfirmation:parameter:";
    static constexpr const char* kValidateNotAlphaSpaces = "validateNotAlphaSpaces:";

    enum class FocusRing { Default, None };

    // As an interface file makes it: set up, with its light-grey border.
    explicit NSTextFieldColor(QWidget* parent = nullptr);
    // As code makes it (initWithFrame:), without a border.
    NSTextFieldColor(const QRect& frame, QWidget* parent);
    ~NSTextFieldColor() override;

    // The inner field: a QLineEdit, a QPlainTextEdit, or a QLabel when not editable.
    QWidget* textfield() const { return textfield_; }

    void setFont(const QFont& font);
    QFont font() const { return font_; }
    void setFocusRingType(FocusRing type);
    // A null text is ignored.
    void setText(const QString& text);
    QString getText() const;
    int length() const { return static_cast<int>(getText().size()); }
    float getTextWidth() const;
    static double widthOfString(const QString& text, const QFont& font);
    void setPlaceholder(const QString& placeholder);
    // The inner field, and the border: light grey when enabled, a faint grey when not.
    // Called through QWidget, the name is Qt's own.
    void setEnabled(bool enabled);
    void setBackgroundColor(const QColor& color);
    // From now on the text is masked.
    void setSecure();
    // An editable field takes input; one that is not shows its text wrapped (a bubble).
    void setEditable(bool editable);
    bool isEditable() const;
    // Remembers the key; the text stored under it, if any, is shown, and every
    // setValid stores the text under it.
    void setKey(const QString& key);
    const QString& userDefaultsKey() const { return userDefaultsKey_; }

    void addValidationType(const QString& rule, const QString& message);
    void addValidationType(const QString& rule, const QString& message, int parameter);
    void addValidationType(const QString& rule, const QString& message,
                           NSTextFieldColor* compareTextField);

    // Runs the rules; false at the first that fails, which then shows its error.
    bool validationCheck();
    // An empty text fails with "required_key"; any other runs the rules.
    bool requieredCheck();
    void setValid();
    void setErrorWithMessage(const QString& message);
    // The bubble alone, with `message`.
    void displayErrorWithText(const QString& message);

    std::shared_ptr<NSTextFieldValidationDelegate> validationDelegate() const {
        return validationDelegate_.lock();
    }
    void setValidationDelegate(std::weak_ptr<NSTextFieldValidationDelegate> delegate) {
        validationDelegate_ = std::move(delegate);
    }
    bool asExternalError() const { return asExternalError_; }
    void setAsExternalError(bool value) { asExternalError_ = value; }
    bool validOnChange() const { return validOnChange_; }
    void setValidOnChange(bool value) { validOnChange_ = value; }
    bool notDisplayInternalErrors() const { return notDisplayInternalErrors_; }
    void setNotDisplayInternalErrors(bool value) { notDisplayInternalErrors_ = value; }
    bool bAcceptMultiline() const { return bAcceptMultiline_; }
    void setBAcceptMultiline(bool value);
    const QString& currentKeyChecked() const { return currentKeyChecked_; }
    int minimumLength() const { return minimumLength_; }
    NSTextFieldColor* compareTextField() const { return compareTextField_; }
    const std::vector<std::pair<QString, QString>>& validationTypes() const {
        return validationTypes_;
    }

    // The error bubble while one is shown.
    NSTextFieldColor* error() const { return error_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void initWithFrame();
    // Puts `inner` in place of the inner field, keeping its text and looks.
    void replaceInnerField(QWidget* inner);
    void placeInnerField();
    void connectEditing();
    void textDidChange();
    bool hasRule(const QString& rule) const;
    bool runRule(const QString& rule) const;
    void reportValidity(bool valid);
    // On the next turn of the main queue, after the event being handled.
    void tellDelegateLater(
        std::function<void(NSTextFieldValidationDelegate&, NSTextFieldColor&)> call);
    void moveFocusToFieldBelow();
    bool handleCommandKey(QEvent* event);
    void removeBubble();

    QWidget* textfield_ = nullptr;
    QLineEdit* lineEdit_ = nullptr;
    QPlainTextEdit* multiLineEdit_ = nullptr;
    QLabel* label_ = nullptr;
    QFont font_;
    QColor textColor_;
    std::vector<std::pair<QString, QString>> validationTypes_;
    QPointer<NSTextFieldColor> error_;
    QPointer<NSTextFieldColor> compareTextField_;
    int minimumLength_ = 0;
    QString userDefaultsKey_;
    bool asExternalError_ = false;
    bool validOnChange_ = false;
    bool notDisplayInternalErrors_ = false;
    bool bAcceptMultiline_ = false;
    bool secure_ = false;
    std::weak_ptr<NSTextFieldValidationDelegate> validationDelegate_;
    QString currentKeyChecked_;
};
