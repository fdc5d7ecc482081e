#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class Contact;
class NSButtonColor;
class NSTextFieldColor;
class TokensView;

// One token of the token picker: a contact's name in a small rounded label, with a
// remove button in an editable picker, or the input token, whose field takes a name or
// an address. Its picker makes it at each change of the list and lets it go at the
// next; it is measured by its text (a contact token) or by its placeholder (the input
// token). Main thread.
class ContactPickerTokenView : public QWidget {
    Q_OBJECT

  public:
    // A token at `frame` in the picker's content, `parent`.
    ContactPickerTokenView(const QRect& frame, QWidget* parent);
    ~ContactPickerTokenView() override;

    // The picker, which outlives its tokens but may be going while one is let go.
    void setDelegate(TokensView* delegate) { delegate_ = delegate; }
    TokensView* delegate() const { return delegate_; }

    // Shows the contact's nick name.
    void setContact(const std::shared_ptr<Contact>& contact);
    std::shared_ptr<Contact> contact() const { return contact_.lock(); }
    // Makes the token the input token, with `text` typed.
    void setInput(const QString& text);
    bool isInput() const { return isInput_; }

    // The remove button's action: the picker's owner is told, then the contact leaves.
    void deselectContact();
    // The input field's border clear again.
    void validInput();

    // The width of the token's text, from which its size follows. It stands in for
    // QWidget's own: the token's frame is geometry().
    float width() const { return width_; }

    NSTextFieldColor* nameLabel() const { return nameLabel_; }
    NSButtonColor* deleteButton() const { return deleteButton_; }

    // What a token shows to say who it is: the nick name, then room for the button.
    static QString tokenText(const QString& nickName, bool editable);

  private:
    void makeNameLabel();
    // A child frame given bottom-up in the token.
    void place(QWidget& child, double x, double y, double width, double height);

    QPointer<TokensView> delegate_;
    std::weak_ptr<Contact> contact_;
    NSTextFieldColor* nameLabel_ = nullptr;
    NSButtonColor* deleteButton_ = nullptr;
    float width_ = 0;
    bool isInput_ = false;
};
