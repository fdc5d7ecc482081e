// The validating text field: its rules, bubble, keys and remembered text, offscreen.
#include "ViewController/Controls/AttributedStringHyperlink.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/TextFieldRules.h"
#include "ViewController/Geometry/TextFieldGeometry.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/ThemeColors.h"
#include "tests/ViewController/support/UiTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;
namespace geometry = ombrel::ui::geometry;

// Answers yes to every outside check, so a failed result in these tests comes from the field's own
// rules or from the end of an edit. Reports are kept in order, the other calls are counted.
struct RecordingValidationDelegate : NSTextFieldValidationDelegate {
    bool externValidationForTextField(NSTextFieldColor& /*field*/) override {
        ++externChecks;
        return true;
    }
    void externErrorForTextField(NSTextFieldColor& /*field*/, bool result) override {
        reports.push_back(result);
    }
    void enterPressedTextField(NSTextFieldColor& /*field*/) override { ++enters; }

    std::vector<bool> reports;
    int externChecks = 0;
    int enters = 0;
};

// Builds fields straight into one window, because a field's error bubble and its Tab order depend
// on the window it sits in.
class TextFieldTest : public UiTest {
  protected:
    // A field at a widget rectangle of the window.
    NSTextFieldColor* field(const QRect& frame, const QString& text = {}) {
        // The window is the parent and deletes the field at the end. Tests that build one field
        // per case delete it themselves, so that earlier fields and bubbles do not pile up.
        auto* made = new NSTextFieldColor(&window);
        made->setGeometry(frame);
        made->setText(text);
        return made;
    }
    // Gives null for a multi-line field, whose inner widget is a QPlainTextEdit.
    QLineEdit* lineEdit(NSTextFieldColor& field) {
        return qobject_cast<QLineEdit*>(field.textfield());
    }

    // Focus and key events need an active window, so tests that type call this first. The ASSERT
    // leaves this helper only, not the test that called it.
    void showActive() {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    TestWindow window{QSize(500, 600)};
    std::shared_ptr<RecordingValidationDelegate> delegate =
        std::make_shared<RecordingValidationDelegate>();
};

TEST_F(TextFieldTest, TheEmailRuleMatchesTheWholeTextIgnoringCase) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Each refused text breaks one thing: no dot in the domain, a number above 255 in the address,
    // two dots in a row, a label starting with a hyphen, or a space. The one with "\nmore" would
    // pass if the pattern could match just a part of the text or stop at a line end, and the one
    // with the leading space shows that the rule itself trims nothing.
    const Case cases[] = {
        {"ada@example.org", true},
        {"ADA.LOVELACE@EXAMPLE.ORG", true},
        {"\"ada@home\"@example.org", true},
        // The quoted form takes no plain space.
        {"\"ada lovelace\"@example.org", false},
        {"\"a\\\"b\"@example.org", true},
        {"ada@[192.168.0.1]", true},
        {"a!#$%&'*+/=?^_`{|}~-@example.org", true},
        {"ada@sub-domain.example.co", true},
        {"ada@localhost", false},
        {"ada@[300.1.1.1]", false},
        {"ada..lovelace@example.org", false},
        {"ada@-example.org", false},
        {"ada lovelace@example.org", false},
        {" ada@example.org", false},
        {"ada@example.org\nmore", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ombrel::ui::rules::validateEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
    }
}

// Trimming changes the field's own text, not just a copy used for the check. It happens when the
// email rule is the field's sole rule.
TEST_F(TextFieldTest, AnEmailOnlyFieldIsTrimmedAndPasses) {
    NSTextFieldColor* mail = field(QRect(20, 20, 260, 30), "  ada@example.org \n");
    mail->addValidationType(NSTextFieldColor::kValidateEmail, "Not an address");
    EXPECT_TRUE(mail->validationCheck());
    EXPECT_EQ(mail->getText(), "ada@example.org");
    EXPECT_EQ(mail->error(), nullptr);

    // With another rule beside it, nothing is trimmed.
    NSTextFieldColor* strict = field(QRect(20, 80, 260, 30), " ada@example.org");
    // The text is not empty, so this rule passes; the email rule then meets the leading space and
    // fails. currentKeyChecked() names the rule that failed.
    strict->addValidationType(NSTextFieldColor::kValidateNotEmpty, "Required");
    strict->addValidationType(NSTextFieldColor::kValidateEmail, "Not an address");
    EXPECT_FALSE(strict->validationCheck());
    EXPECT_EQ(strict->getText(), " ada@example.org");
    EXPECT_EQ(strict->currentKeyChecked(), NSTextFieldColor::kValidateEmail);
}

TEST_F(TextFieldTest, LengthsCountUtf16UnitsAndConfirmationAndSpacesAreExact) {
    // The matching rule gets this field itself as its parameter, not its text, so it has to exist
    // for as long as the checks run.
    NSTextFieldColor* confirmation = field(QRect(20, 400, 260, 30), "Secret-1");
    struct Case {
        const char* name;
        QString rule;
        QString text;
        bool valid;
    };
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    // With a minimum of 5, "ab" and the emoji make 2 + 2 = 4 units and fail, while "abc" and the
    // emoji make 5 and pass. Counted in visible characters they would be 3 and 4, and both would
    // fail. The space rule refuses a plain space but lets a tab through.
    const Case cases[] = {
        {"four", NSTextFieldColor::kValidateMinimumLength, "abcd", false},
        {"five", NSTextFieldColor::kValidateMinimumLength, "abcde", true},
        {"emoji counts two: 4", NSTextFieldColor::kValidateMinimumLength, "ab" + smile, false},
        {"emoji counts two: 5", NSTextFieldColor::kValidateMinimumLength, "abc" + smile, true},
        {"same", NSTextFieldColor::kValidateMatchesConfirmation, "Secret-1", true},
        {"other case", NSTextFieldColor::kValidateMatchesConfirmation, "secret-1", false},
        {"no space", NSTextFieldColor::kValidateNotAlphaSpaces, "ada_lovelace", true},
        {"a space", NSTextFieldColor::kValidateNotAlphaSpaces, "ada lovelace", false},
        {"a tab", NSTextFieldColor::kValidateNotAlphaSpaces, "ada\tlovelace", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSTextFieldColor* checked = field(QRect(20, 20, 260, 30), c.text);
        // The last argument depends on the rule: a number for the minimum length, a field for the
        // confirmation, and nothing for the space rule.
        if (c.rule == NSTextFieldColor::kValidateMinimumLength) {
            checked->addValidationType(c.rule, "Too short", 5);
        } else if (c.rule == NSTextFieldColor::kValidateMatchesConfirmation) {
            checked->addValidationType(c.rule, "Different", confirmation);
        } else {
            checked->addValidationType(c.rule, "Spaces");
        }
        EXPECT_EQ(checked->validationCheck(), c.valid);
        // The bubble must agree with the result: one exists exactly when the check failed.
        EXPECT_EQ(checked->error() != nullptr, !c.valid);
        // The next case starts with a new field at the same place, without the rule and bubble of
        // this one.
        delete checked;
    }
}

// The text "a b" breaks both rules, having a space and 3 characters where 6 are asked for, so the
// reported rule shows which one ran first.
TEST_F(TextFieldTest, RulesRunInTheOrderAddedAndAnAddedRuleAgainKeepsItsPlace) {
    NSTextFieldColor* password = field(QRect(20, 20, 260, 30), "a b");
    password->addValidationType(NSTextFieldColor::kValidateNotAlphaSpaces, "No spaces");
    password->addValidationType(NSTextFieldColor::kValidateMinimumLength, "Too short", 6);
    // Adding a rule that is already there replaces its message and leaves the count at 2. Had it
    // moved to the end, the length rule would fail first and the bubble would say "Too short".
    password->addValidationType(NSTextFieldColor::kValidateNotAlphaSpaces, "Without spaces");
    ASSERT_EQ(password->validationTypes().size(), 2u);
    EXPECT_FALSE(password->validationCheck());
    EXPECT_EQ(password->currentKeyChecked(), NSTextFieldColor::kValidateNotAlphaSpaces);
    ASSERT_NE(password->error(), nullptr);
    EXPECT_EQ(password->error()->getText(), "Without spaces");
}

// The field has an email rule but no rule against being empty, which makes it optional. The test
// follows it from an error, through being emptied, to the end of the edit.
TEST_F(TextFieldTest, AnEmptiedOptionalFieldIsValidAtOnceAndReportsNoAtTheEnd) {
    showActive();
    NSTextFieldColor* mail = field(QRect(20, 20, 260, 30), "ada@");
    mail->show();
    mail->addValidationType(NSTextFieldColor::kValidateEmail, "Not an address");
    mail->setAsExternalError(true);
    mail->setValidationDelegate(delegate);
    EXPECT_FALSE(mail->validationCheck());
    ASSERT_NE(mail->error(), nullptr);
    // An error widens the border from 1 to 3; becoming valid brings back both the width and the
    // light grey colour.
    EXPECT_EQ(mail->borderWidth(), 3.0);
    EXPECT_EQ(delegate->reports, (std::vector<bool>{false}));

    QLineEdit* inner = lineEdit(*mail);
    inner->setFocus();
    // With everything selected, one Backspace empties the field in a single change, so the
    // delegate gets one new report and not one per character.
    inner->selectAll();
    QTest::keyClick(inner, Qt::Key_Backspace);
    EXPECT_EQ(mail->getText(), "");
    EXPECT_EQ(mail->error(), nullptr);  // valid at once
    EXPECT_EQ(mail->borderWidth(), 1.0);
    EXPECT_EQ(mail->borderColor(), ombrelLightGreyColor());
    EXPECT_EQ(delegate->reports, (std::vector<bool>{false, true}));

    QTest::keyClick(inner, Qt::Key_Return);  // the end of the edit runs no rule
    EXPECT_EQ(mail->error(), nullptr);
    // The last false is sent by the end of the edit, not by a failed rule: no bubble comes back. A
    // delegate must therefore not take every false as an error being shown.
    EXPECT_EQ(delegate->reports, (std::vector<bool>{false, true, false}));
}

// Both delegate calls are put off until the event loop runs. Right after the key press the counts
// are still 0, and after processEvents() they are 1, so code that depends on them has to let
// events run first.
TEST_F(TextFieldTest, TheScreensCheckAndEnterRunAfterTheKeyEvent) {
    showActive();
    NSTextFieldColor* mail = field(QRect(20, 20, 260, 30), "ada@example.org");
    mail->show();
    mail->addValidationType(NSTextFieldColor::kValidateEmail, "Not an address");
    mail->setValidationDelegate(delegate);
    QLineEdit* inner = lineEdit(*mail);
    inner->setFocus();
    QTest::keyClick(inner, Qt::Key_Return);
    EXPECT_EQ(delegate->enters, 0);
    EXPECT_EQ(delegate->externChecks, 0);
    processEvents();
    EXPECT_EQ(delegate->enters, 1);
    EXPECT_EQ(delegate->externChecks, 1);

    // A multi-line field takes Enter as a line break and tells nobody.
    NSTextFieldColor* notes = field(QRect(20, 80, 260, 60));
    notes->show();
    // Switching to multi-line puts a QPlainTextEdit in place of the line edit, so textfield() has
    // to be asked for after this call.
    notes->setBAcceptMultiline(true);
    notes->setValidationDelegate(delegate);
    auto* editor = qobject_cast<QPlainTextEdit*>(notes->textfield());
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    QTest::keyClicks(editor, "one");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "two");
    processEvents();
    EXPECT_EQ(notes->getText(), "one\ntwo");
    // Both fields share one delegate, so the count staying at 1 shows that the second field
    // reported no Enter.
    EXPECT_EQ(delegate->enters, 1);
}

// The fields are created in an order that differs from their heights. Qt's default Tab order
// follows creation and would go from `top` to `lowest`; here the vertical position decides.
TEST_F(TextFieldTest, TabGoesToTheNearestFieldBelowAndStaysInTheLowest) {
    showActive();
    NSTextFieldColor* top = field(QRect(20, 20, 260, 30));
    NSTextFieldColor* lowest = field(QRect(20, 300, 260, 30));
    NSTextFieldColor* middle = field(QRect(20, 150, 260, 30));
    NSTextFieldColor* beside = field(QRect(300, 150, 160, 30));
    // Lies at 200, between `middle` at 150 and `lowest` at 300. It would be the next stop if
    // disabled fields counted.
    NSTextFieldColor* locked = field(QRect(20, 200, 260, 30));
    locked->setEnabled(false);
    for (NSTextFieldColor* each : {top, lowest, middle, beside, locked}) {
        each->show();
    }
    top->textfield()->setFocus();
    QTest::keyClick(top->textfield(), Qt::Key_Tab);
    EXPECT_TRUE(middle->textfield()->hasFocus());  // first of the two at one height
    QTest::keyClick(middle->textfield(), Qt::Key_Tab);
    // `beside` is skipped because it is level with `middle`, not below it, and `locked` because it
    // is disabled.
    EXPECT_TRUE(lowest->textfield()->hasFocus());
    QTest::keyClick(lowest->textfield(), Qt::Key_Tab);
    // Nothing lies below, and Tab does not wrap round to the top.
    EXPECT_TRUE(lowest->textfield()->hasFocus());
}

// A field with nothing selected must not swallow the copy key, or a shortcut of the window would
// not fire while the field has the focus.
TEST_F(TextFieldTest, CopyAndCutWithoutASelectionAreLeftToTheWindow) {
    showActive();
    NSTextFieldColor* mail = field(QRect(20, 20, 260, 30), "ada@example.org");
    mail->show();
    int windowCopies = 0;
    // Stands for a copy command of the window. It counts how often the key got past the field.
    QShortcut copy(QKeySequence(Qt::CTRL | Qt::Key_C), &window);
    QObject::connect(&copy, &QShortcut::activated, [&] { ++windowCopies; });
    QLineEdit* inner = lineEdit(*mail);
    inner->setFocus();
    // The case needs the focus without a selection, so any selection is dropped first.
    inner->deselect();
    QTest::keyClick(inner, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(windowCopies, 1);
    inner->selectAll();
    QTest::keyClick(inner, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(windowCopies, 1);  // the field's own copy

    // The whole text is still selected, so the typed character replaces it, and a single undo
    // brings the old text back.
    QTest::keyClicks(inner, "x");
    EXPECT_EQ(mail->getText(), "x");
    QTest::keyClick(inner, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mail->getText(), "ada@example.org");
}

TEST_F(TextFieldTest, AFieldWithAKeyShowsAndStoresItsText) {
    // The value has to be stored before setKey(), which reads it into the field.
    SettingsService::setString(std::string("ada@example.org"), std::string("loginField"));
    NSTextFieldColor* login = field(QRect(20, 20, 260, 30));
    login->setKey("loginField");
    EXPECT_EQ(login->getText(), "ada@example.org");
    login->setText("bob@example.org");
    login->setValid();
    // The setting is read back as JSON, so it is compared with a JSON string. It holds the new
    // text once setText() and setValid() have run.
    EXPECT_EQ(SettingsService::stringForKey("loginField"), nlohmann::json("bob@example.org"));

    // A key without a text leaves the field as it is.
    NSTextFieldColor* other = field(QRect(20, 80, 260, 30), "kept");
    other->setKey("unknownKey");
    EXPECT_EQ(other->getText(), "kept");
}

// The bubble's place is chosen when the error first appears. A later message goes into the same
// bubble, which neither moves nor grows.
TEST_F(TextFieldTest, TheBubbleGoesRightOrUnderAndASecondErrorChangesOnlyItsText) {
    struct Case {
        const char* name;
        QRect field;
        int windowWidth;
    };
    // The first field ends at 20 + 200 = 220 and leaves 280 of the 500 free, so the bubble fits
    // beside it. The second ends at 420 and leaves 80, too little, so it goes under. The last two
    // fields end at the window's lower edge, 580 + 20 = 600, where the bubble must still lie
    // wholly inside the window.
    const Case cases[] = {
        {"right", QRect(20, 100, 200, 30), 500},
        {"under", QRect(20, 100, 400, 30), 500},
        {"near the bottom, right", QRect(20, 580, 200, 20), 500},
        {"near the bottom, under a narrow field", QRect(20, 580, 200, 20), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window gets its size before the field is checked, because the room beside the field
        // decides where the bubble goes.
        window.resize(c.windowWidth, 600);
        NSTextFieldColor* checked = field(c.field, "");
        checked->addValidationType(NSTextFieldColor::kValidateNotEmpty, "Required");
        EXPECT_FALSE(checked->validationCheck());
        NSTextFieldColor* bubble = checked->error();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->parentWidget(), &window);
        EXPECT_EQ(bubble->myColor(), ombrelRedColor());
        EXPECT_FALSE(bubble->isEditable());
        // The geometry functions count from the bottom up and Qt from the top down, so the field's
        // frame is turned over with the window's height before the call and the result is turned
        // back afterwards.
        const geometry::Rect fieldFrame =
            geometry::flipped(ombrel::ui::fromQt(QRectF(c.field)), window.height());
        // The text's height depends on the font, so it is taken from the bubble itself. The test
        // thus checks the placing for whatever height the text has, and the check below makes sure
        // that some height is left.
        const double textHeight = bubble->height() - geometry::kBubbleVerticalMargins;
        EXPECT_EQ(bubble->geometry(),
                  ombrel::ui::toWidgetRect(
                      geometry::bubbleFrame(fieldFrame, {static_cast<double>(c.windowWidth), 600},
                                            textHeight),
                      window.height()));
        EXPECT_GT(textHeight, 0);
        EXPECT_TRUE(window.rect().contains(bubble->geometry()));
        EXPECT_EQ(ombrel::ui::viewAlpha(*bubble), 1);

        const QRect place = bubble->geometry();
        checked->setErrorWithMessage("A much longer message that would need another line or two");
        // The pointer is compared, not just the text: the bubble is reused and not built again.
        EXPECT_EQ(checked->error(), bubble);
        EXPECT_EQ(bubble->geometry(), place);
        EXPECT_EQ(bubble->getText(), "A much longer message that would need another line or two");

        checked->setValid();
        EXPECT_EQ(checked->error(), nullptr);
        delete checked;
    }
}

// Hiding the field's own errors removes the bubble and the thick border, but neither the result of
// the check nor the report to the delegate.
TEST_F(TextFieldTest, HiddenErrorsStillReportNo) {
    NSTextFieldColor* quiet = field(QRect(20, 20, 260, 30), "ada@");
    quiet->addValidationType(NSTextFieldColor::kValidateEmail, "Not an address");
    quiet->setNotDisplayInternalErrors(true);
    quiet->setAsExternalError(true);
    quiet->setValidationDelegate(delegate);
    EXPECT_FALSE(quiet->validationCheck());
    EXPECT_EQ(quiet->error(), nullptr);
    EXPECT_EQ(quiet->borderWidth(), 1.0);
    EXPECT_EQ(delegate->reports, (std::vector<bool>{false}));

    NSTextFieldColor* required = field(QRect(20, 80, 260, 30));
    // This check needs no rule to be added beforehand and brings its own message.
    EXPECT_FALSE(required->requieredCheck());
    ASSERT_NE(required->error(), nullptr);
    EXPECT_EQ(required->error()->getText(), "This field is required");
}

TEST_F(TextFieldTest, ASecureFieldMasksAndADisabledOneFadesItsBorder) {
    NSTextFieldColor* password = field(QRect(20, 20, 260, 30), "secret");
    window.show();  // a hidden widget hears of its new size only once shown
    password->setSecure();
    // The line edit is fetched again after setSecure(), and the text must have survived the
    // change.
    EXPECT_EQ(lineEdit(*password)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->getText(), "secret");
    password->setEnabled(false);
    EXPECT_FALSE(password->textfield()->isEnabled());
    // This is the usual light grey, 204 / 255 = 0.8, at half its opacity.
    EXPECT_EQ(password->borderColor(), QColor::fromRgbF(0.8F, 0.8F, 0.8F, 0.5F));
    password->setEnabled(true);
    EXPECT_EQ(password->borderColor(), ombrelLightGreyColor());
    // The inner field keeps 8 free on either side, 260 - 16 = 244, with 3 above and 2 below: 3 +
    // 25 + 2 = 30.
    EXPECT_EQ(password->textfield()->geometry(), QRect(8, 3, 244, 25));
}

// The text is built to upset careless HTML: it has tags, quotes, an ampersand, and a "%3" that
// QString::arg() would take for a placeholder.
TEST_F(TextFieldTest, OnlyTheGivenRangeOfTheTextBecomesALink) {
    const QString text = "<b>Join</b> https://example.org/a?b=1&c=\"2\" %3 now";
    // The range is a start and a length: "<b>Join</b> " has 12 characters and the address 31. What
    // lies outside must come out escaped, with its tags shown as text.
    const QString link =
        ombrel::ui::hyperlinkFromString(text, {12, 31}, QUrl("https://example.org/a?b=1&c=\"2\""));
    EXPECT_EQ(link.count("<a "), 1);
    EXPECT_EQ(link.count("<b>"), 0);
    EXPECT_TRUE(link.contains("&lt;b&gt;Join&lt;/b&gt;"));
    EXPECT_TRUE(link.contains("%3 now"));
    // Inside the attribute the ampersand is escaped for HTML and the quotes are percent-encoded,
    // as a bare quote would end the attribute early.
    EXPECT_TRUE(link.contains("href=\"https://example.org/a?b=1&amp;c=%222%22\""));
    EXPECT_TRUE(link.contains("text-decoration:underline"));
    // A range beyond the text is cut to it.
    EXPECT_TRUE(ombrel::ui::hyperlinkFromString("short", {3, 50}, QUrl("https://x.org"))
                    .contains(">rt</a>"));
}

}  // namespace
