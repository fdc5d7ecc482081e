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
#include <string>
#include <vector>

namespace {

using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

std::shared_ptr<Contact> contactNamed(const std::string& nickName) {
    auto contact = std::make_shared<Contact>();
    contact->setNickName(nickName);
    return contact;
}

std::vector<std::string> nickNames(const TokensView::Contacts& contacts) {
    std::vector<std::string> names;
    for (const auto& contact : contacts) {
        names.push_back(contact->nickName());
    }
    return names;
}

// What the owner of a picker hears, with the list the picker held at each removal.
struct Owner : TokensViewDelegate {
    explicit Owner(const TokensView*& picker) : picker(picker) {}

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
    const QString text = QString::fromStdString(nickName) + QString(editable ? 10 : 5, ' ');
    return static_cast<float>(QFontMetricsF(Theme::defaultFontOfSize(11)).horizontalAdvance(text)) +
           20;
}
float inputTokenWidth() {
    return static_cast<float>(QFontMetricsF(Theme::defaultFontOfSize(13))
                                  .horizontalAdvance("Enter name or email address")) +
           20;
}

class TokensViewTest : public UiTest {
  protected:
    // Before the main queue goes: a field that loses the focus as it goes checks its text.
    void TearDown() override {
        delete picker_;
        processEvents();
        UiTest::TearDown();
    }

    TokensView& makePicker(bool editable, bool acceptInput, QSize size) {
        picker_ = new TokensView(&window_);
        picker_->setGeometry(QRect(QPoint(10, 10), size));
        picker_->setDelegate(owner_);
        picker_->setBIsEditable(editable);
        picker_->setBAcceptInput(acceptInput);
        window_.show();
        window_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
        pickerSeen_ = picker_;
        return *picker_;
    }

    std::shared_ptr<Contact> contact(const std::string& nickName) {
        auto& made = contacts_[nickName];
        if (!made) {
            made = contactNamed(nickName);
        }
        return made;
    }

    QLineEdit& inputLine() {
        auto* line = qobject_cast<QLineEdit*>(picker_->inputTokenView()->nameLabel()->textfield());
        EXPECT_NE(line, nullptr);
        return *line;
    }

    void typeAndReturn(const QString& text) {
        QLineEdit& line = inputLine();
        line.setFocus();
        QTest::keyClicks(&line, text);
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

struct PickerCase {
    std::string what;
    bool editable;
    bool acceptInput;
    std::vector<std::string> list;
    Act act = Act::None;
    QString typed = {};
    std::size_t removed = 0;
    // Afterwards.
    std::vector<std::string> datas = {};
    bool rebuilt = false;
    std::vector<std::string> deselected = {};
    std::size_t entered = 0;
};

TEST_F(TokensViewTest, TheListChangesOnlyByAddingAConfirmedAddressOrRemovingAToken) {
    const PickerCase cases[] = {
        {"nothing given, with input: the input token alone", true, true, {}, Act::None},
        {"the same object again rebuilds nothing",
         true,
         true,
         {"Ada", "Alan"},
         Act::AddFirstAgain,
         {},
         0,
         {"Ada", "Alan"}},
        {"Return on a text that is no address adds nothing",
         true,
         true,
         {"Ada"},
         Act::TypeAndReturn,
         "ada@",
         0,
         {"Ada"}},
        {"Return on two characters adds nothing", true, true, {}, Act::TypeAndReturn, "ab"},
        {"Return on an address adds its token before the input token",
         true,
         true,
         {"Ada"},
         Act::TypeAndReturn,
         "grace@example.org",
         0,
         {"Ada", "grace@example.org"},
         true,
         {},
         1},
        {"the remove button tells the owner, then the contact leaves",
         true,
         false,
         {"Ada", "Alan"},
         Act::ClickRemove,
         {},
         0,
         {"Alan"},
         true,
         {"Ada"}},
    };
    for (const PickerCase& c : cases) {
        SCOPED_TRACE(c.what);
        TokensView& picker = makePicker(c.editable, c.acceptInput, QSize(660, 100));
        TokensView::Contacts given;
        for (const auto& name : c.list) {
            given.push_back(contact(name));
        }
        picker.setDatas(given);
        std::vector<QPointer<ContactPickerTokenView>> before(picker.tokenViews().begin(),
                                                             picker.tokenViews().end());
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
                QTest::mouseClick(before[c.removed]->deleteButton(), Qt::LeftButton);
                break;
        }
        processEvents();

        EXPECT_EQ(nickNames(picker.datas()), c.datas);
        const auto& tokens = picker.tokenViews();
        ASSERT_EQ(tokens.size(), c.datas.size() + (c.acceptInput ? 1 : 0));
        for (std::size_t i = 0; i < c.datas.size(); ++i) {
            EXPECT_FALSE(tokens[i]->isInput());
            EXPECT_EQ(tokens[i]->contact()->nickName(), c.datas[i]);
        }
        if (c.acceptInput) {
            ASSERT_EQ(picker.inputTokenView(), tokens.back());
            EXPECT_TRUE(tokens.back()->isInput());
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
            EXPECT_EQ(owner_->enteredFields.front(), picker.inputTokenView()->nameLabel());
        }

        delete picker_;
        picker_ = nullptr;
        processEvents();
        owner_ = std::make_shared<Owner>(pickerSeen_);
    }
}

TEST_F(TokensViewTest, TheOwnerHearsEveryCheckOfTheTypedTextAndTheSameAddressTwiceMakesTwoTokens) {
    TokensView& picker = makePicker(true, true, QSize(660, 100));
    picker.setDatas();
    QLineEdit& line = inputLine();
    line.setFocus();
    QTest::keyClicks(&line, "gr");
    processEvents();
    EXPECT_FALSE(picker.bIsEmail());
    EXPECT_EQ(owner_->results, (std::vector<bool>{false, false}));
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
    ASSERT_TRUE(picker.inputTokenView()->nameLabel()->textfield()->hasFocus())
        << "the new input field takes the typing on";
    typeAndReturn("grace@example.org");
    EXPECT_EQ(nickNames(picker.datas()),
              (std::vector<std::string>{"grace@example.org", "grace@example.org"}));
    EXPECT_NE(picker.datas()[0], picker.datas()[1]);
    EXPECT_FALSE(picker.bIsEmail()) << "the typed text went with its field";
}

// Rows of a picker 100 high: the top of row r is 28 r - 25 from the content's top.
struct RowsCase {
    std::string what;
    bool editable;
    bool acceptInput;
    std::vector<std::string> list;
    // The field is as wide as the first `fitting` tokens together, in whole points, and
    // `extra` more.
    std::size_t fitting;
    int extra;
    std::vector<int> rows;
    int contentHeight;
};

TEST_F(TokensViewTest, TokensFlowIntoRowsTwentyEightApartMeasuredByTheirText) {
    const RowsCase cases[] = {
        {"one row", true, false, {"Ada", "Alan Turing"}, 2, 2, {1, 1}, 100},
        {"the third token starts a second row",
         false,
         false,
         {"Ada", "Alan", "Grace"},
         2,
         2,
         {1, 1, 2},
         100},
        {"a first token as wide as the field leaves the first row empty",
         true,
         false,
         {"Ada Lovelace"},
         1,
         0,
         {2},
         100},
        {"the input token last, as wide as its placeholder",
         true,
         true,
         {"Ada"},
         2,
         2,
         {1, 1},
         100},
    };
    for (const RowsCase& c : cases) {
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
        const int fieldWidth = static_cast<int>(fitting) + c.extra;
        TokensView& picker = makePicker(c.editable, c.acceptInput, QSize(fieldWidth, 100));
        TokensView::Contacts given;
        for (const auto& name : c.list) {
            given.push_back(contact(name));
        }
        picker.setDatas(given);

        EXPECT_EQ(picker.content()->height(), c.contentHeight);
        EXPECT_EQ(picker.content()->width(), fieldWidth);
        const auto& tokens = picker.tokenViews();
        ASSERT_EQ(tokens.size(), c.rows.size());
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            SCOPED_TRACE("token " + std::to_string(i));
            // The token's own width() is its text's; its frame is its geometry's.
            EXPECT_FLOAT_EQ(tokens[i]->width() + 20, widths[i]);
            const QRect frame = tokens[i]->geometry();
            EXPECT_EQ(frame.y(), 28 * c.rows[i] - 25);
            EXPECT_EQ(frame.height(), 25);
            EXPECT_NEAR(frame.width(), widths[i], 1.0);
        }
        delete picker_;
        picker_ = nullptr;
        processEvents();
    }
}

TEST_F(TokensViewTest, AnEmptyFieldIsOneRowHighOrAsHighAsThePicker) {
    for (int pickerHeight : {20, 60}) {
        SCOPED_TRACE(pickerHeight);
        TokensView& picker = makePicker(true, false, QSize(300, pickerHeight));
        picker.setDatas();
        EXPECT_TRUE(picker.tokenViews().empty());
        EXPECT_EQ(picker.content()->height(), std::max(28, pickerHeight));
        delete picker_;
        picker_ = nullptr;
    }
}

}  // namespace
