// The token picker offscreen: its list, the input token's address rule, the remove
// buttons and the rows the tokens flow into, measured with the fonts the tokens use.
#include "ViewController/Contacts/ContactPickerTokenView.h"
#include "ViewController/Contacts/TokensView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Theme/Theme.h"
#include "core/model/Contact.h"
#include "tests/ViewController/support/UiTest.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

// Makes a new object on every call, unlike the fixture's contact(), which hands out the same one
// for the same name.
std::shared_ptr<Contact> contactNamed(const std::string& nickName) {
    auto contact = std::make_shared<Contact>();
    contact->setNickName(nickName);
    return contact;
}

// Keeps the order and any duplicates, so lists can be compared as they stand.
std::vector<std::string> nickNames(const TokensView::Contacts& contacts) {
    std::vector<std::string> names;
    for (const auto& contact : contacts) {
        names.push_back(contact->nickName());
    }
    return names;
}

// What the owner of a picker hears, with the list the picker held at each removal.
struct Owner : TokensViewDelegate {
    // Takes a reference to the pointer variable, not its value: the owner is made while that
    // variable is still null and sees the picker as soon as the fixture fills it in.
    explicit Owner(const TokensView*& picker) : picker(picker) {}

    // Agrees to everything, so whether a typed text counts as an address is left to the picker's
    // own rule.
    bool externValidationForTextField(NSTextFieldColor& /*field*/) override {
        ++validations;
        return true;
    }
    void externErrorForTextField(NSTextFieldColor& /*field*/, bool result) override {
        results.push_back(result);
    }
    void externEnterPressedForTextField(NSTextFieldColor& field) override {
        enteredFields.push_back(&field);
    }
    void deselectContact(const std::shared_ptr<Contact>& contact) override {
        deselected.push_back(contact->nickName());
        // Reads the picker's list during the call, which shows whether the contact was still in it
        // when the owner was told.
        listWhenDeselected = nickNames(picker->datas());
    }

    const TokensView*& picker;
    int validations = 0;
    std::vector<bool> results;
    std::vector<NSTextFieldColor*> enteredFields;
    std::vector<std::string> deselected;
    std::vector<std::string> listWhenDeselected;
};

// A token's layout width: its text in the font it is drawn in, and 20.
float contactTokenWidth(const std::string& nickName, bool editable) {
    // The spaces at the end are part of the measured text: ten for an editable token, five for a
    // fixed one. The width is measured at size 11 and then gets the same 20 as in the layout.
    const QString text = QString::fromStdString(nickName) + QString(editable ? 10 : 5, ' ');
    return static_cast<float>(QFontMetricsF(Theme::defaultFontOfSize(11)).horizontalAdvance(text)) +
           20;
}
// The input token is as wide as its standard placeholder, measured at size 13, whatever has been
// typed.
float inputTokenWidth() {
    return static_cast<float>(QFontMetricsF(Theme::defaultFontOfSize(13))
                                  .horizontalAdvance("Enter name or email address")) +
           20;
}

// Holds one picker at a time. A test calls makePicker(), fills it with setDatas(), and may then
// type or click. The owner sees the current picker through `pickerSeen_`.
class TokensViewTest : public UiTest {
  protected:
    // Before the main queue goes: a field that loses the focus as it goes checks its text.
    void TearDown() override {
        // Deleting null does nothing, so this also suits a test that has already deleted its
        // picker and cleared the pointer.
        delete picker_;
        processEvents();
        UiTest::TearDown();
    }

    // Sets size, delegate and modes before any contact is given. The window is made active because
    // typing needs the focus.
    TokensView& makePicker(bool editable, bool acceptInput, QSize size) {
        picker_ = new TokensView(&window_);
        picker_->setGeometry(QRect(QPoint(10, 10), size));
        picker_->setDelegate(owner_);
        picker_->setBIsEditable(editable);
        picker_->setBAcceptInput(acceptInput);
        window_.show();
        window_.activateWindow();
        // EXPECT and not ASSERT, which can be used only in functions that return void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        // The owner's reference needs a variable of type `const TokensView*`, and `picker_` is not
        // one, so the pointer is kept twice and both have to be set.
        pickerSeen_ = picker_;
        return *picker_;
    }

    // The first request for a name makes the contact and later ones return that same object, which
    // the case of adding the same contact again relies on.
    std::shared_ptr<Contact> contact(const std::string& nickName) {
        auto& made = contacts_[nickName];
        if (!made) {
            made = contactNamed(nickName);
        }
        return made;
    }

    // Looked up afresh on every call, because a rebuild replaces the input token and its line
    // edit.
    QLineEdit& inputLine() {
        auto* line = qobject_cast<QLineEdit*>(picker_->inputTokenView()->nameLabel()->textfield());
        EXPECT_NE(line, nullptr);
        return *line;
    }

    void typeAndReturn(const QString& text) {
        QLineEdit& line = inputLine();
        line.setFocus();
        QTest::keyClicks(&line, text);
        // The check of the typed text has to run before Return arrives, as the picker decides by
        // its result whether a token is added. After the second processEvents() the line may have
        // been replaced, so `line` must not be used any more.
        processEvents();
        QTest::keyClick(&line, Qt::Key_Return);
        processEvents();
    }

    TestWindow window_{QSize(700, 300)};
    TokensView* picker_ = nullptr;
    const TokensView* pickerSeen_ = nullptr;
    std::shared_ptr<Owner> owner_ = std::make_shared<Owner>(pickerSeen_);
    std::map<std::string, std::shared_ptr<Contact>> contacts_;
};

enum class Act { None, AddFirstAgain, TypeAndReturn, ClickRemove };

// The rows are counted from the top: the top of row r is 28 r - 25 from the content's.
struct PickerCase {
    std::string what;
    // The defaults let each case name just what matters to it. Designated initialisers must follow
    // the order of the fields, so a new field's position counts.
    bool editable = true;
    bool acceptInput = false;
    std::vector<std::string> list = {};
    // The field is as wide as its first `fitting` tokens together, in whole points, and
    // `extra` more (660 when none), and `height` high.
    std::size_t fitting = 0;
    // A token that reaches the field's width goes to the next row. Cutting the sum to whole points
    // can lose almost 1, so 2 more keep the tokens in one row: 110.7 becomes 110, and 112 is wide
    // enough. With 0 the last token reaches the edge and wraps.
    int extra = 0;
    int height = 100;
    Act act = Act::None;
    QString typed = {};
    // Index of the token to click, counted in the list as it was before the action.
    std::size_t removed = 0;
    // Afterwards: the list (the given one when none), whether every token was made
    // anew, what the owner was told, and where the tokens stand (not checked when none).
    std::optional<std::vector<std::string>> datas = {};
    bool rebuilt = false;
    std::vector<std::string> deselected = {};
    std::size_t entered = 0;
    std::vector<int> rows = {};
    // With 0 the height is not checked.
    int contentHeight = 0;
};

// Each case builds a picker, does at most one thing to it, and then compares the list, the tokens,
// the owner's records and the layout. The expected widths are worked out here from the fonts, not
// read from the picker.
TEST_F(TokensViewTest, TheListChangesByAConfirmedAddressOrARemoveButtonAndFlowsIntoRows) {
    const PickerCase cases[] = {
        {.what = "nothing given, with input: the input token alone",
         .acceptInput = true,
         .rows = {1},
         .contentHeight = 100},
        {.what = "the same object again rebuilds nothing",
         .acceptInput = true,
         .list = {"Ada", "Alan"},
         .act = Act::AddFirstAgain},
        {.what = "Return on a text that is no address adds nothing",
         .acceptInput = true,
         .list = {"Ada"},
         .act = Act::TypeAndReturn,
         .typed = "ada@"},
        {.what = "Return on two characters adds nothing",
         .acceptInput = true,
         .act = Act::TypeAndReturn,
         .typed = "ab"},
        {.what = "Return on an address adds its token before the input token",
         .acceptInput = true,
         .list = {"Ada"},
         .act = Act::TypeAndReturn,
         .typed = "grace@example.org",
         .datas = std::vector<std::string>{"Ada", "grace@example.org"},
         .rebuilt = true,
         .entered = 1},
        {.what = "the remove button tells the owner, then the contact leaves",
         .list = {"Ada", "Alan"},
         .act = Act::ClickRemove,
         .datas = std::vector<std::string>{"Alan"},
         .rebuilt = true,
         .deselected = {"Ada"}},
        {.what = "one row",
         .list = {"Ada", "Alan Turing"},
         .fitting = 2,
         .extra = 2,
         .rows = {1, 1},
         .contentHeight = 100},
        {.what = "the third token starts a second row, 28 below",
         .editable = false,
         .list = {"Ada", "Alan", "Grace"},
         .fitting = 2,
         .extra = 2,
         .rows = {1, 1, 2},
         .contentHeight = 100},
        {.what = "a first token as wide as the field leaves the first row empty",
         .list = {"Ada Lovelace"},
         .fitting = 1,
         .height = 56,
         .rows = {2},
         .contentHeight = 56},
        {.what = "the input token last, as wide as its placeholder",
         .acceptInput = true,
         .list = {"Ada"},
         .fitting = 2,
         .extra = 2,
         .rows = {1, 1},
         .contentHeight = 100},
        {.what = "an empty field is one row high", .height = 20, .contentHeight = 28},
        {.what = "or as high as the picker", .height = 60, .contentHeight = 60},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> widths;
        for (const auto& name : c.list) {
            widths.push_back(contactTokenWidth(name, c.editable));
        }
        if (c.acceptInput) {
            widths.push_back(inputTokenWidth());
        }
        float fitting = 0;
        for (std::size_t i = 0; i < c.fitting; ++i) {
            fitting += widths[i];
        }
        // Without `fitting` the field is 660 wide.
        const int fieldWidth = c.fitting > 0 ? static_cast<int>(fitting) + c.extra : 660;
        TokensView& picker = makePicker(c.editable, c.acceptInput, QSize(fieldWidth, c.height));
        TokensView::Contacts given;
        for (const auto& name : c.list) {
            given.push_back(contact(name));
        }
        picker.setDatas(given);
        // A QPointer turns null when its object is destroyed, so these show later whether the old
        // tokens are gone. Plain addresses would not do, as a new token could be given the address
        // of an old one.
        std::vector<QPointer<ContactPickerTokenView>> before(picker.tokenViews().begin(),
                                                             picker.tokenViews().end());
        // Stops here on a mismatch, since the click below indexes into this list.
        ASSERT_EQ(before.size(), c.list.size() + (c.acceptInput ? 1 : 0));

        switch (c.act) {
            case Act::None:
                break;
            case Act::AddFirstAgain:
                picker.addContact(given.front());
                break;
            case Act::TypeAndReturn:
                typeAndReturn(c.typed);
                break;
            case Act::ClickRemove:
                // The click leads to the removal of the very token that holds the button, so the
                // token may go only after the handler has returned.
                QTest::mouseClick(before[c.removed]->deleteButton(), Qt::LeftButton);
                break;
        }
        // Lets put-off calls and deletions happen before anything is compared.
        processEvents();

        const std::vector<std::string> datas = c.datas.value_or(c.list);
        EXPECT_EQ(nickNames(picker.datas()), datas);
        const auto& tokens = picker.tokenViews();
        ASSERT_EQ(tokens.size(), datas.size() + (c.acceptInput ? 1 : 0));
        for (std::size_t i = 0; i < datas.size(); ++i) {
            EXPECT_FALSE(tokens[i]->isInput());
            EXPECT_EQ(tokens[i]->contact()->nickName(), datas[i]);
        }
        if (c.acceptInput) {
            ASSERT_EQ(picker.inputTokenView(), tokens.back());
            EXPECT_TRUE(tokens.back()->isInput());
            // A refused text such as "ada@" stays in the field to be corrected, while an accepted
            // one leaves an empty new field behind.
            EXPECT_EQ(tokens.back()->nameLabel()->getText(), c.rebuilt ? QString() : c.typed)
                << "what was typed goes with a rebuild only";
        } else {
            EXPECT_EQ(picker.inputTokenView(), nullptr);
        }
        // A rebuild lets every earlier token go, once the click that caused it returned.
        for (const auto& token : before) {
            EXPECT_EQ(token.isNull(), c.rebuilt);
        }
        EXPECT_EQ(owner_->deselected, c.deselected);
        if (!c.deselected.empty()) {
            EXPECT_EQ(owner_->listWhenDeselected, c.list) << "told before the contact left";
        }
        ASSERT_EQ(owner_->enteredFields.size(), c.entered);
        if (c.entered > 0) {
            // Compared with the input token that exists now, after the rebuild: the owner is
            // handed the new field, not the one in which Return was pressed.
            EXPECT_EQ(owner_->enteredFields.front(), picker.inputTokenView()->nameLabel());
        }

        if (c.contentHeight > 0) {
            EXPECT_EQ(picker.content()->height(), c.contentHeight);
        }
        if (c.contentHeight > 0 && c.contentHeight <= c.height) {
            EXPECT_EQ(picker.content()->width(), fieldWidth) << "no scroll bar beside the rows";
        }
        if (!c.rows.empty()) {
            ASSERT_EQ(tokens.size(), c.rows.size());
        }
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            SCOPED_TRACE("token " + std::to_string(i));
            // The token's own width() is its text's; its frame is its geometry's.
            EXPECT_FLOAT_EQ(tokens[i]->width() + 20, widths[i]);
            const QRect frame = tokens[i]->geometry();
            // Row 1 starts at 28 - 25 = 3 and row 2 at 56 - 25 = 31.
            EXPECT_EQ(frame.y(), 28 * c.rows[i] - 25);
            EXPECT_EQ(frame.height(), 25);
            // Widget geometry is in whole points and the measured width is not, so they may differ
            // by up to 1.
            EXPECT_NEAR(frame.width(), widths[i], 1.0);
        }

        // The picker goes first and its last events are handled while the old owner still exists.
        // Only then does a new owner with empty records take its place for the next case.
        delete picker_;
        picker_ = nullptr;
        processEvents();
        owner_ = std::make_shared<Owner>(pickerSeen_);
    }
}

TEST_F(TokensViewTest, TheOwnerHearsEveryCheckOfTheTypedTextAndTheSameAddressTwiceMakesTwoTokens) {
    TokensView& picker = makePicker(true, true, QSize(660, 100));
    // Called without contacts, this still creates the input token, which has to exist before
    // inputLine() is used.
    picker.setDatas();
    QLineEdit& line = inputLine();
    line.setFocus();
    QTest::keyClicks(&line, "gr");
    processEvents();
    EXPECT_FALSE(picker.bIsEmail());
    // One result for each typed character: neither "g" nor "gr" is an address.
    EXPECT_EQ(owner_->results, (std::vector<bool>{false, false}));
    // The owner's own check is not asked for while the picker's rule still fails; it is asked once
    // the address is complete.
    EXPECT_EQ(owner_->validations, 0);

    QTest::keyClicks(&line, "ace@example.org");
    processEvents();
    EXPECT_TRUE(picker.bIsEmail());
    EXPECT_EQ(owner_->results.back(), true);
    EXPECT_GT(owner_->validations, 0);
    EXPECT_TRUE(log().contains("email check"));
    EXPECT_EQ(picker.inputTokenView()->nameLabel()->error(), nullptr) << "no bubble is shown";

    QTest::keyClick(&line, Qt::Key_Return);
    processEvents();
    // The first Return rebuilt the tokens, so the focus must have moved to the new field for the
    // user to type on.
    ASSERT_TRUE(picker.inputTokenView()->nameLabel()->textfield()->hasFocus())
        << "the new input field takes the typing on";
    typeAndReturn("grace@example.org");
    EXPECT_EQ(nickNames(picker.datas()),
              (std::vector<std::string>{"grace@example.org", "grace@example.org"}));
    // Each Return makes a new contact. Contacts count as the same by object and not by name, so an
    // equal address is no obstacle, while the same object given twice is turned down.
    EXPECT_NE(picker.datas()[0], picker.datas()[1]);
    EXPECT_FALSE(picker.bIsEmail()) << "the typed text went with its field";
}

// A placeholder can be set only on an input token that exists. From then on it must be carried
// over to each new input token.
TEST_F(TokensViewTest, TheOwnersPlaceholderStaysThroughTheChangesThatFollow) {
    TokensView& picker = makePicker(true, true, QSize(660, 100));
    // There is no input token yet, so this call has no effect and the standard text shows after
    // setDatas().
    picker.setPlaceHolder("Enter emails addresses");
    picker.setDatas();
    // Finds the line edit at each call, because the rebuild below replaces it.
    auto placeholder = [&] {
        return qobject_cast<QLineEdit*>(picker.inputTokenView()->nameLabel()->textfield())
            ->placeholderText();
    };
    EXPECT_EQ(placeholder(), "Enter name or email address") << "none before an input token";
    picker.setPlaceHolder("Enter emails addresses");
    typeAndReturn("grace@example.org");
    ASSERT_EQ(picker.datas().size(), 1u);
    // Adding the contact has rebuilt the tokens, so this reads a new input token that took over
    // the owner's text.
    EXPECT_EQ(placeholder(), "Enter emails addresses");
}

}  // namespace
