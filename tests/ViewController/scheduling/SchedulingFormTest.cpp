// The scheduling form in the application against the stand-in: its search among the
// contacts, its lists, its overlay, what it refuses, and a conference scheduled with
// Grace, whose own core then lists it.
#include "ViewController/Contacts/ContactPickerTokenView.h"
#include "ViewController/Controls/MyTableView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/SelectViewCell.h"
#include "ViewController/Controls/SelectViewController.h"
#include "ViewController/Import/ContactsCellView.h"
#include "ViewController/Popups/MyProgressHUD.h"
#include "ViewController/Scheduling/InstructionView.h"
#include "ViewController/Scheduling/MyDatePicker.h"
#include "ViewController/Scheduling/NSDateAdditions.h"
#include "ViewController/Scheduling/SchedulingChoices.h"
#include "ViewController/Scheduling/SchedulingViewController.h"
#include "ViewController/Shell/ViewEffects.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/services/ContactService.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/ViewController/import/PeopleFixture.h"

#include <QDate>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <chrono>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Each test starts with both people logged in and the contact between them loaded. The helpers
// send key and mouse events to the form's own widgets and call settle() after them, so that a test
// looks at the form once it has reacted.
class SchedulingFormTest : public PeopleFixture {
  protected:
    // Alice and Grace are each other's contacts, and Alice is on her home screen.
    void SetUp() override {
        PeopleFixture::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base set-up has to
        // be noticed here before anything is built on it.
        if (HasFatalFailure()) {
            return;
        }
        logInAlice();
        logInGrace();
        if (HasFatalFailure()) {
            return;
        }
        // The invitation has to go out before Grace can accept it; both steps come before the
        // reload, which then brings the accepted contact.
        container().object<ContactService>()->addContact(*KTGUID::guidRef(kGraceId), graceDelegate);
        graceAccepts();
        // Loaded again, as at the next log-in: the contacts carry their logins.
        auto contacts = container().object<ContactRepository>();
        // Emptied first, so that the wait below is for the new load and not satisfied by contacts
        // loaded earlier.
        contacts->flush();
        container().object<ContactService>()->loadContacts(graceDelegate);
        ASSERT_TRUE(processEventsUntil([&] { return contacts->isLoaded(); }));
    }

    // Gives an empty string when no HUD is up, so a comparison with the expected text fails
    // plainly instead of following a null pointer.
    static QString hudText(SchedulingViewController& form) {
        MyProgressHUD* hud = form.myProgressHUD();
        return hud && hud->view() ? hud->view()->findChild<QLabel*>("titleText")->text()
                                  : QString();
    }

    // The result can be null when the screen was not made, which is why each test asserts it
    // before use. The shared pointer keeps the form alive while the test holds it, even after the
    // side view closes.
    std::shared_ptr<SchedulingViewController> openForm() {
        app().displayScheduling();
        auto form = app().screen<SchedulingViewController>();
        settle();
        return form;
    }

    static NSTextFieldColor& input(SchedulingViewController& form) {
        return *form.tokensView()->inputTokenView()->nameLabel();
    }
    // Keys go in after the text already there: "g" followed by "r" leaves "gr" in the field. Call
    // clear() first for a fresh search.
    void type(SchedulingViewController& form, const char* text) {
        QTest::keyClicks(input(form).textfield(), text);
        settle();
    }
    void clear(SchedulingViewController& form) {
        // The length is read once, before the first key, and one Backspace is sent for each
        // character. An empty field gets no key at all.
        for (auto typed = input(form).getText().size(); typed > 0; --typed) {
            QTest::keyClick(input(form).textfield(), Qt::Key_Backspace);
        }
        settle();
    }
    // Null when the view at that row is not a ContactsCellView. Callers use the result at once, so
    // the results must be showing first.
    static ContactsCellView* resultRow(SchedulingViewController& form, int row) {
        return qobject_cast<ContactsCellView*>(form.contactsTable()->viewAtColumn(0, row, true));
    }
    // Picks the list's row as the user does, by a click on it.
    void pick(SelectViewController& list, int row) {
        // Rows far down, such as 40 in the list of times, may lie outside the visible part, and
        // the click needs a cell that is there to receive it.
        list.selectTableView()->scrollRowToVisible(row);
        settle();
        SelectViewCell* cell = list.cellAtRow(row);
        // This ends pick() alone; the calling test goes on and its own checks then fail.
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton);
        settle();
    }
};

TEST_F(SchedulingFormTest, TheSearchNeedsTwoCharactersFindsByLoginAndTakesAContactOnce) {
    auto form = openForm();
    ASSERT_TRUE(form);
    // One character is below the limit, so the results stay hidden. The next key makes it "gr" and
    // crosses the limit.
    type(*form, "g");
    EXPECT_FALSE(form->areResultsShown());

    type(*form, "r");
    ASSERT_TRUE(form->areResultsShown());
    ASSERT_EQ(form->searchResults().size(), 1U);
    EXPECT_EQ(form->searchResults()[0]->userId(), KTGUID::guidRef(kGraceId));
    EXPECT_FALSE(resultRow(*form, 0)->addButton()->isVisible()) << "the form's rows invite nobody";

    // A part of the login alone, which no nick name holds.
    clear(*form);
    // This depends on the reload in SetUp(), which gave the contacts their logins.
    type(*form, "@example");
    ASSERT_EQ(form->searchResults().size(), 1U);

    // The second round picks the same contact again. There must still be one token and one
    // recipient afterwards, and each pick hides the results.
    for (int time = 0; time < 2; ++time) {
        clear(*form);
        type(*form, "grace");
        ASSERT_TRUE(form->areResultsShown());
        QTest::mouseClick(resultRow(*form, 0), Qt::LeftButton);
        settle();
        EXPECT_FALSE(form->areResultsShown());
    }
    ASSERT_EQ(form->tokensView()->datas().size(), 1U);
    EXPECT_EQ(form->recipients().userIds, std::vector<std::string>{kGraceId});
}

// The contacts were not loaded yet when the form was made: what it searches later
// finds them once they have come.
TEST_F(SchedulingFormTest, AFormMadeBeforeTheContactsLoadedFindsThemOnceTheyHave) {
    auto contacts = container().object<ContactRepository>();
    // Flushed before the form is opened, so the form starts without contacts. The test asks for no
    // load itself; it waits for the one the application makes.
    contacts->flush();
    auto form = openForm();
    ASSERT_TRUE(form);
    ASSERT_TRUE(processEventsUntil([&] { return contacts->isLoaded(); }));
    settle();
    type(*form, "gr");
    ASSERT_EQ(form->searchResults().size(), 1U);
    EXPECT_TRUE(form->areResultsShown());
}

TEST_F(SchedulingFormTest, TheListsChooseTheTimeDurationAndRecurrenceShownAndSent) {
    auto form = openForm();
    ASSERT_TRUE(form);
    // As prepared: today at 09:00, an hour, not recurring.
    auto start = NSDateAdditions::componentsOf(*form->selectedDate());
    ASSERT_TRUE(start);
    EXPECT_EQ(start->hour, 9);
    EXPECT_EQ(start->minute, 0);
    EXPECT_EQ(form->duration(), 3'600'000);
    EXPECT_EQ(form->recurrenceRule(), "");
    EXPECT_EQ(form->durationTextField()->getText(), "60 mins");

    // Each list opens from its field, and a row's click closes it.
    QTest::mouseClick(form->recurringTextField()->textfield(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(form->myPopover() && form->myPopover()->isShown());
    // Row 2 is every other week and row 3, picked further down, is the monthly choice.
    pick(*form->recurringController(), 2);
    EXPECT_FALSE(form->myPopover()->isShown());
    EXPECT_EQ(form->recurringTextField()->getText(), "Once every other week");
    EXPECT_EQ(form->recurrenceRule(), "FREQ=WEEKLY;INTERVAL=2");

    // Shown again, the form sends the rule it shows.
    app().closeSideView();
    app().displayScheduling();
    settle();
    EXPECT_EQ(form->recurringTextField()->getText(), "Once every other week");
    EXPECT_EQ(form->recurrenceRule(), "FREQ=WEEKLY;INTERVAL=2");

    // A time keeps the day; a day keeps the time.
    const QDate day = QDate::currentDate().addDays(9);
    // The signal is emitted directly, so the test does not have to find the day's cell, which may
    // be on another month's page.
    emit form->datePicker()->clicked(day);
    QTest::mouseClick(form->timeTextField()->textfield(), Qt::LeftButton);
    settle();
    // 41 * 15 minutes is 615 minutes after midnight.
    pick(*form->timeController(), 41);  // 10:15
    auto chosen = NSDateAdditions::componentsOf(*form->selectedDate());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(QDate(chosen->year, chosen->month, chosen->day), day);
    EXPECT_EQ(chosen->hour, 10);
    EXPECT_EQ(chosen->minute, 15);
    // The day moves on by one and the 10:15 picked before must survive it.
    emit form->datePicker()->clicked(day.addDays(1));
    chosen = NSDateAdditions::componentsOf(*form->selectedDate());
    EXPECT_EQ(QDate(chosen->year, chosen->month, chosen->day), day.addDays(1));
    EXPECT_EQ(chosen->hour, 10);
    EXPECT_EQ(chosen->minute, 15);

    // The monthly choice names the chosen day's week and weekday, as its rule does.
    QTest::mouseClick(form->recurringTextField()->textfield(), Qt::LeftButton);
    settle();
    pick(*form->recurringController(), 3);
    // Kept from before the day changes again; the last check makes sure that the monthly choice
    // gave a rule at all.
    const std::string rule = form->recurrenceRule();
    EXPECT_EQ(form->recurringTextField()->getText().toStdString(),
              SchedulingChoices::monthlyChoice(*form->selectedDate()));
    // Seven days after the day now selected: the weekday stays and the week of the month changes,
    // for example from the 2nd to the 3rd, or back to the 1st in a new month. The label and the
    // rule must follow without the choice being made again.
    emit form->datePicker()->clicked(day.addDays(8));
    EXPECT_EQ(form->recurringTextField()->getText().toStdString(),
              SchedulingChoices::monthlyChoice(*form->selectedDate()));
    EXPECT_EQ(form->recurrenceRule(), SchedulingChoices::recurrenceRule(SchedulingChoices::kMonthly,
                                                                        *form->selectedDate()));
    EXPECT_NE(rule, "");
}

// Nobody to invite, or a start gone by: the form says so and sends nothing.
TEST_F(SchedulingFormTest, AFormWithoutRecipientsOrWithAStartGoneBySendsNothing) {
    auto form = openForm();
    ASSERT_TRUE(form);
    // Reads the journal anew at each call, so it can be defined before anything is sent.
    const auto scheduled = [&] {
        return server().journal().entriesOfKind(OMRequestRoot::kCreateMeetingRequestFieldNumber);
    };
    // Tomorrow puts the start in the future at any hour the test runs, which leaves the missing
    // participant as the one reason to refuse.
    emit form->datePicker()->clicked(QDate::currentDate().addDays(1));
    form->schedulingButton()->click();
    EXPECT_EQ(hudText(*form), "Add a participant first");

    type(*form, "grace");
    QTest::mouseClick(resultRow(*form, 0), Qt::LeftButton);
    settle();
    emit form->datePicker()->clicked(QDate::currentDate());
    // The prepared 09:00 may still lie ahead when the test runs early in the day; midnight today
    // has always gone by.
    pick(*form->timeController(), 0);  // 00:00 today
    form->schedulingButton()->click();
    EXPECT_EQ(hudText(*form), "Choose a start in the future");
    // Gives a request that was sent by mistake the chance to reach the journal before it is
    // checked to be empty.
    processEvents();
    EXPECT_TRUE(scheduled().empty());
}

TEST_F(SchedulingFormTest, TheOverlayBlursAndFreezesTheFormUntilItCloses) {
    auto form = openForm();
    ASSERT_TRUE(form);
    QWidget& content = *form->contentView();
    form->getStartedButton()->click();
    settle();
    InstructionView* overlay = form->instructionOverlay();
    ASSERT_NE(overlay, nullptr);
    // The content is blurred and its controls are disabled, but the form stays visible behind the
    // overlay.
    EXPECT_EQ(ombrel::ui::blurRadius(content), InstructionView::kBlurRadius);
    EXPECT_FALSE(form->schedulingButton()->isEnabled());
    EXPECT_FALSE(form->titleSchedulingTextField()->textfield()->isEnabled());
    EXPECT_TRUE(form->scheduleView()->isVisible());

    // A HUD over the overlay takes its turn at the blur and gives it back.
    form->displayHUDWithText("Hello");
    // The HUD goes away by itself, so the test waits for that, with a limit of five seconds.
    ASSERT_TRUE(processEventsUntil([&] { return form->myProgressHUD() == nullptr; }, 5s));
    settle();
    // The HUD's end must restore the overlay's radius, not set it to 0, since the overlay is still
    // open.
    EXPECT_EQ(ombrel::ui::blurRadius(content), InstructionView::kBlurRadius);

    overlay->button()->click();
    settle();
    // The form has let go of the overlay here, so the pointer taken above must not be used any
    // more.
    EXPECT_EQ(form->instructionOverlay(), nullptr);
    EXPECT_EQ(ombrel::ui::blurRadius(content), 0);
    EXPECT_TRUE(form->schedulingButton()->isEnabled());
    EXPECT_TRUE(form->titleSchedulingTextField()->textfield()->isEnabled());
}

// The in-process scenario: Alice schedules a conference with Grace every other week;
// the stand-in makes the meeting and then the schedule, and Grace's core lists it.
TEST_F(SchedulingFormTest, AliceSchedulesAConferenceWithGraceEveryOtherWeek) {
    auto form = openForm();
    ASSERT_TRUE(form);
    type(*form, "gr");
    ASSERT_TRUE(form->areResultsShown());
    QTest::mouseClick(resultRow(*form, 0), Qt::LeftButton);
    settle();
    QTest::keyClicks(form->titleSchedulingTextField()->textfield(), "Planning");
    QTest::keyClicks(form->descriptionTextField()->textfield(), "The quarter's plans");

    // Three days ahead, so that 10:00 is in the future whatever the time is now.
    const QDate day = QDate::currentDate().addDays(3);
    emit form->datePicker()->clicked(day);
    QTest::mouseClick(form->timeTextField()->textfield(), Qt::LeftButton);
    settle();
    pick(*form->timeController(), 40);  // 10:00
    QTest::mouseClick(form->durationTextField()->textfield(), Qt::LeftButton);
    settle();
    pick(*form->durationController(), 1);  // 30 mins
    QTest::mouseClick(form->recurringTextField()->textfield(), Qt::LeftButton);
    settle();
    pick(*form->recurringController(), 2);

    form->schedulingButton()->click();
    const auto kind = OMRequestRoot::kScheduleConferenceRequestFieldNumber;
    // The schedule request follows the one that makes the meeting, so once it is in the journal
    // both can be examined.
    ASSERT_TRUE(
        processEventsUntil([&] { return !server().journal().entriesOfKind(kind).empty(); }));
    const auto created =
        server().journal().entriesOfKind(OMRequestRoot::kCreateMeetingRequestFieldNumber);
    ASSERT_EQ(created.size(), 1U);
    const auto entries = server().journal().entriesOfKind(kind);
    // One copy of the journal serves both searches below, because iterators can be compared only
    // within the same container.
    const auto all = server().journal().entries();
    const auto first = [&](int of) {
        return std::find_if(all.begin(), all.end(),
                            [of](const auto& entry) { return entry.requestKind == of; });
    };
    // A lower position means an earlier request. If no meeting request were there, first() would
    // return the end, which is not less than anything.
    EXPECT_LT(first(OMRequestRoot::kCreateMeetingRequestFieldNumber), first(kind));
    const auto& sent = entries[0].request.GetExtension(OMRequestRoot::schedule_conference_request);
    ASSERT_EQ(sent.guest_ids_size(), 1);
    // Ids travel as bytes, so the expected one is encoded the same way before comparing.
    EXPECT_EQ(sent.guest_ids(0), KTGUID::dataWithGUID(*KTGUID::guidRef(kGraceId)));
    EXPECT_EQ(sent.conference_title(), "Planning");
    EXPECT_EQ(sent.conference_description(), "The quarter's plans");
    EXPECT_EQ(sent.duration(), 1'800'000);
    EXPECT_EQ(sent.recurrence_rule(), "FREQ=WEEKLY;INTERVAL=2");
    // Built without a zone, this is 10:00 local time, which is how the form reads the chosen row.
    const QDateTime local(day, QTime(10, 0));
    EXPECT_EQ(sent.start_at_timestamp(), local.toMSecsSinceEpoch());

    // The one-way request's acknowledgement closes the side area.
    ASSERT_TRUE(processEventsUntil([&] { return app().currentSideView() == nullptr; }));

    platform::Error error;
    // Asked through Grace's own session and not Alice's, so the conference must have reached the
    // server's data for the guest.
    auto session = grace().object<SessionStore>()->openSession(&error);
    ASSERT_TRUE(session) << error.description;
    auto activities = session->request(*RequestBuilder::loadActivities(),
                                       OMResponseRoot::activitiesLoadedResponse(), &error);
    ASSERT_TRUE(activities) << error.description;
    EXPECT_EQ(activities->scheduledConferencesList().size(), 1);
}

}  // namespace
}  // namespace ombrel::testing
