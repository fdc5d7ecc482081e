#pragma once

#include <QColor>
#include <QScrollArea>
#include <QString>

#include <memory>
#include <vector>

class Contact;
class ContactPickerTokenView;
class NSTextFieldColor;
class NSTextFieldValidationDelegate;

// What the token picker tells its owner; every call is optional. The first two bear
// the validating field's own names, so that an owner that also checks fields of its own
// answers both with one method, telling the fields apart.
class TokensViewDelegate {
  public:
    virtual ~TokensViewDelegate() = default;
    // The typed text passed the field's rules, or was emptied; on the next turn.
    virtual bool externValidationForTextField(NSTextFieldColor& /*field*/) { return true; }
    // Every check of the typed text, valid or not, at once.
    virtual void externErrorForTextField(NSTextFieldColor& /*field*/, bool /*result*/) {}
    // Return turned the typed address into a token.
    virtual void externEnterPressedForTextField(NSTextFieldColor& /*field*/) {}
    // The user removes the contact's token; the picker's list still holds it.
    virtual void deselectContact(const std::shared_ptr<Contact>& /*contact*/) {}
};

// The token picker: a scrolling field of contacts shown as tokens, which flow left to
// right in rows 28 apart, the first row on top. An editable picker gives each token a
// remove button; one that accepts input ends with an input token, where a valid
// address confirmed with Return becomes a token of its own (a new contact whose nick
// name is the address). The picker searches nothing: it tells its owner of every check
// of the typed text, and the owner adds the contact it finds.
//
// The list is the picker's own copy: an owner gives it with setDatas, learns of a
// removal through its delegate before the contact leaves, and reads the list back with
// datas(). The input token stands for a contact of the picker's own, which is never in
// datas(). Each change of the list makes all tokens anew: what is typed is lost, and
// the tokens let go are deleted once the event that let them go has returned (their
// own remove button's click among them). Main thread.
class TokensView : public QScrollArea {
    Q_OBJECT

  public:
    using Contacts = std::vector<std::shared_ptr<Contact>>;

    static constexpr const char* kInputPlaceholder = "Enter name or email address";
    static constexpr const char* kNotAnEmailMessage = "This not an email address !";

    explicit TokensView(QWidget* parent = nullptr);
    ~TokensView() override;

    // Set once, before the first setDatas.
    void setDelegate(std::weak_ptr<TokensViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setBIsEditable(bool editable) { bIsEditable_ = editable; }
    bool bIsEditable() const { return bIsEditable_; }
    void setBAcceptInput(bool acceptInput) { bAcceptInput_ = acceptInput; }
    bool bAcceptInput() const { return bAcceptInput_; }
    // The typed text passed the address rule at its last check and is longer than 2.
    bool bIsEmail() const { return bIsEmail_; }

    // Takes the list (none: empty) and makes every token anew.
    void setDatas(Contacts datas = {});
    // The contacts of the tokens, in order, without the input token's.
    const Contacts& datas() const { return datas_; }
    // Appends the contact and makes the tokens anew, unless it is none or that very
    // object is in the list already.
    void addContact(const std::shared_ptr<Contact>& contact);
    // The input field's placeholder, also for the input tokens of later changes;
    // nothing while there is no input token.
    void setPlaceHolder(const QString& placeholder);
    // Lets every token go.
    void removeAllTokens();
    // A border around the picker, as the text fields beside it have; none by default.
    void setBorder(int width, const QColor& color);

    // The view that holds the tokens, inside the scroll area.
    QWidget* content() const { return content_; }
    ContactPickerTokenView* inputTokenView() const { return inputTokenView_; }
    // The tokens in list order, the input token last.
    const std::vector<ContactPickerTokenView*>& tokenViews() const { return tokens_; }

    // From a token's remove button: the owner is told, then the contact leaves.
    void removeContactOfToken(const std::shared_ptr<Contact>& contact);

    // From the input token's field.
    bool externValidationForTextField(NSTextFieldColor& field);
    void externErrorForTextField(NSTextFieldColor& field, bool result);
    void enterPressedTextField(NSTextFieldColor& field);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class InputValidation;

    std::shared_ptr<Contact> makeAddressContact(const QString& address) const;
    bool isInputField(const NSTextFieldColor& field) const;
    // Places the tokens in rows and sizes the content to them.
    void layoutTokens();

    QWidget* content_ = nullptr;
    Contacts datas_;
    std::shared_ptr<Contact> inputObject_;
    std::vector<ContactPickerTokenView*> tokens_;
    ContactPickerTokenView* inputTokenView_ = nullptr;
    std::shared_ptr<InputValidation> inputValidation_;
    std::weak_ptr<TokensViewDelegate> delegate_;
    QString placeholder_;
    bool bIsEditable_ = false;
    bool bAcceptInput_ = false;
    bool bIsEmail_ = false;
    bool bIsRemoving_ = false;
};
