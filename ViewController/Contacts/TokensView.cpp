/*
 * Shows contacts as tokens flowing in rows inside a scroll area, optionally followed by a token
 * whose field takes a typed address. Adding and removing a contact both go through setDatas, which
 * discards the tokens, builds new ones and has layoutTokens place them. The input field reports
 * back through InputValidation: validation records in bIsEmail_ whether the text counts as an
 * address, and Enter makes a contact of it only while that flag is set. A rebuild replaces the
 * input field too, so no pointer to it should be kept across setDatas.
 */
#include "ViewController/Contacts/TokensView.h"

#include "ViewController/Contacts/ContactPickerTokenView.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSTextFieldValidationDelegate.h"
#include "ViewController/Geometry/TokensGeometry.h"
#include "ViewController/Shell/QtGeometry.h"
#include "core/model/Contact.h"
#include "platform/log/Log.h"

#include <QPalette>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

namespace geometry = ombrel::ui::geometry;

constexpr std::string_view kTag = "TokensView";
// The typed text counts as an address only beyond this many characters.
constexpr int kShortestAddress = 2;

}  // namespace

// The field holds its validation delegate weakly: this one lives as long as the picker
// and is taken from every field the picker lets go, so that nothing a dead field
// reports later reaches the owner.
class TokensView::InputValidation : public NSTextFieldValidationDelegate {
  public:
    explicit InputValidation(TokensView& picker) : picker_(picker) {}

    bool externValidationForTextField(NSTextFieldColor& field) override {
        return picker_.externValidationForTextField(field);
    }
    void externErrorForTextField(NSTextFieldColor& field, bool result) override {
        picker_.externErrorForTextField(field, result);
    }
    void enterPressedTextField(NSTextFieldColor& field) override {
        picker_.enterPressedTextField(field);
    }

  private:
    TokensView& picker_;
};

TokensView::TokensView(QWidget* parent)
    : QScrollArea(parent), inputValidation_(std::make_shared<InputValidation>(*this)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutTokens sizes the content itself; a resizable widget would be stretched by the scroll
    // area instead.
    setWidgetResizable(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    setWidget(content_);
    viewport()->setAutoFillBackground(false);
    content_->resize(viewport()->width(), static_cast<int>(geometry::kTokenRowPitch));
}

TokensView::~TokensView() = default;

// The list is taken by value, so callers change a copy of datas_ and hand it over, leaving the
// member intact until it is replaced here.
void TokensView::setDatas(Contacts datas) {
    datas_ = std::move(datas);
    // The input contact is made once and kept over rebuilds; its identity, not its content, marks
    // the input token in the loop below.
    if (bAcceptInput_ && !inputObject_) {
        inputObject_ = makeAddressContact(QString());
    }
    // The input contact is no contact of the list.
    std::erase(datas_, inputObject_);
    std::erase(datas_, nullptr);

    // The focus has to be read before removeAllTokens, which lets the old field go and nulls
    // inputTokenView_.
    const bool inputHadFocus =
        inputTokenView_ != nullptr && inputTokenView_->nameLabel()->textfield()->hasFocus();
    removeAllTokens();
    // The input contact joins only this copy, so datas_ holds nothing but real contacts.
    Contacts shown = datas_;
    if (bAcceptInput_) {
        shown.push_back(inputObject_);
    }
    for (const auto& contact : shown) {
        auto* token = new ContactPickerTokenView(
            ombrel::ui::toQt(geometry::kTokenStartFrame).toRect(), content_);
        token->setDelegate(this);
        if (contact == inputObject_) {
            token->setInput(QString());
            inputTokenView_ = token;
            NSTextFieldColor& field = *token->nameLabel();
            field.addValidationType(QString::fromLatin1(NSTextFieldColor::kValidateEmail),
                                    QString::fromLatin1(kNotAnEmailMessage));
            field.setValidationDelegate(inputValidation_);
            // The owner's placeholder outlives the field it was given to.
            if (!placeholder_.isNull()) {
                field.setPlaceholder(placeholder_);
            }
            token->validInput();
        } else {
            token->setContact(contact);
        }
        tokens_.push_back(token);
    }
    layoutTokens();
    for (ContactPickerTokenView* token : tokens_) {
        token->show();
    }
    // The user goes on typing where a confirmed address left the field, on a row that
    // may have scrolled out of sight.
    if (inputHadFocus && inputTokenView_ != nullptr) {
        inputTokenView_->nameLabel()->textfield()->setFocus(Qt::OtherFocusReason);
        ensureWidgetVisible(inputTokenView_, 0, 0);
    }
}

void TokensView::layoutTokens() {
    std::vector<float> widths;
    widths.reserve(tokens_.size());
    for (const ContactPickerTokenView* token : tokens_) {
        widths.push_back(token->width());
    }
    // The tokens flow in the width that stays beside the scroll bar their rows call for.
    const QSize room = maximumViewportSize();
    int contentWidth = room.width();
    geometry::TokenFlow flow = geometry::tokenFlow(widths, contentWidth, height());
    // The first flow assumes the full width. If it is too high, the scroll bar's width comes off
    // and the tokens flow again: in a room of 300 by 100 with a bar of 15, a flow 120 high is
    // redone at 285.
    if (flow.contentHeight > room.height()) {
        contentWidth -= verticalScrollBar()->sizeHint().width();
        flow = geometry::tokenFlow(widths, contentWidth, height());
    }
    content_->resize(contentWidth, static_cast<int>(flow.contentHeight));
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        tokens_[i]->setGeometry(ombrel::ui::toWidgetRect(flow.frames[i], flow.contentHeight));
    }
}

void TokensView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A new size only moves the existing tokens, so text being typed survives it, unlike a rebuild
    // through setDatas.
    layoutTokens();
}

void TokensView::addContact(const std::shared_ptr<Contact>& contact) {
    // Contacts are compared by pointer: the same object is refused a second time, while two
    // separate objects with equal content both get in.
    if (!contact || std::find(datas_.begin(), datas_.end(), contact) != datas_.end()) {
        return;
    }
    Contacts datas = datas_;
    datas.push_back(contact);
    setDatas(std::move(datas));
}

void TokensView::setPlaceHolder(const QString& placeholder) {
    // Without an input token the text is neither shown nor remembered, so the placeholder must be
    // set after a setDatas that accepts input.
    if (inputTokenView_ != nullptr) {
        placeholder_ = placeholder;
        inputTokenView_->nameLabel()->setPlaceholder(placeholder);
    }
}

void TokensView::setBorder(int width, const QColor& color) {
    setFrameShape(width > 0 ? QFrame::Box : QFrame::NoFrame);
    setFrameShadow(QFrame::Plain);
    setLineWidth(width);
    QPalette colours = palette();
    // A plain QFrame draws its line in the palette's WindowText colour, so that is the role to set
    // for the border.
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void TokensView::removeAllTokens() {
    // While this flag is up, externValidationForTextField answers false, so a field that asks
    // during the teardown neither reaches the owner nor sets bIsEmail_.
    bIsRemoving_ = true;
    for (ContactPickerTokenView* token : tokens_) {
        if (NSTextFieldColor* field = token->nameLabel()) {
            field->setValidationDelegate({});
        }
        token->setDelegate(nullptr);
        // Out of the content at once; deleted later, since the event being handled may
        // be its own button's click.
        token->hide();
        token->setParent(nullptr);
        token->deleteLater();
    }
    tokens_.clear();
    inputTokenView_ = nullptr;
    // What was typed went with its field.
    bIsEmail_ = false;
    bIsRemoving_ = false;
}

void TokensView::removeContactOfToken(const std::shared_ptr<Contact>& contact) {
    if (!contact) {
        return;
    }
    // The owner hears of the removal while the contact is still in datas_; the list and the tokens
    // change only afterwards.
    if (auto delegate = delegate_.lock()) {
        delegate->deselectContact(contact);
    }
    Contacts datas = datas_;
    // Erasing from the copy also keeps `contact` valid during the comparison if it refers to an
    // element of datas_.
    std::erase(datas, contact);
    setDatas(std::move(datas));
}

bool TokensView::isInputField(const NSTextFieldColor& field) const {
    return inputTokenView_ != nullptr && inputTokenView_->nameLabel() == &field;
}

void TokensView::externErrorForTextField(NSTextFieldColor& field, bool result) {
    if (!isInputField(field)) {
        return;
    }
    inputTokenView_->validInput();
    // A failed check withdraws the address flag, so Enter does nothing; a good result leaves the
    // flag as validation set it.
    if (!result) {
        bIsEmail_ = false;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->externErrorForTextField(field, result);
    }
}

bool TokensView::externValidationForTextField(NSTextFieldColor& field) {
    if (bIsRemoving_ || !isInputField(field)) {
        return false;
    }
    if (auto delegate = delegate_.lock()) {
        delegate->externValidationForTextField(field);
    }
    inputTokenView_->validInput();
    // With two characters, "a@" is too short; "a@b" has three and passes the length test, but
    // counts only if the email check is the one the field currently reports.
    if (field.getText().size() > kShortestAddress &&
        field.currentKeyChecked() == QLatin1String(NSTextFieldColor::kValidateEmail)) {
        platform::log::info(kTag, "email check");
        bIsEmail_ = true;
    } else {
        bIsEmail_ = false;
    }
    // The answer is true for whatever the input field holds; whether that is an address is told by
    // bIsEmail_ alone.
    return true;
}

void TokensView::enterPressedTextField(NSTextFieldColor& field) {
    if (!bIsEmail_ || !isInputField(field)) {
        return;
    }
    // The text is read before the rebuild discards the field. The rebuild also resets bIsEmail_,
    // so another Enter does nothing until the new field has been validated. The old field is only
    // deleted later, so `field` remains usable as the fallback below.
    addContact(makeAddressContact(field.getText()));
    if (auto delegate = delegate_.lock()) {
        // The new input field: the one typed in has been let go.
        delegate->externEnterPressedForTextField(
            inputTokenView_ != nullptr ? *inputTokenView_->nameLabel() : field);
    }
}

// The address is carried as the contact's nickname; setDatas passes an empty one to make the input
// contact.
std::shared_ptr<Contact> TokensView::makeAddressContact(const QString& address) const {
    auto contact = std::make_shared<Contact>();
    contact->setNickName(address.toStdString());
    return contact;
}
