// The home screen's small pickers on their own, offscreen: the presence picker's rows,
// its widening to the widest name, the click it hands on and its selection's end, the
// hover colour of the rows; the group picker's rows, its default group's name and its
// current group, which stays pickable.
#include "ViewController/Contacts/GroupListDelegate.h"
#include "ViewController/Contacts/GroupListViewCell.h"
#include "ViewController/Contacts/GroupListViewController.h"
#include "ViewController/Contacts/PickerTable.h"
#include "ViewController/Contacts/PresenceListDelegate.h"
#include "ViewController/Contacts/PresenceListViewCell.h"
#include "ViewController/Contacts/PresenceListViewController.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Group.h"
#include "core/model/GroupId.h"
#include "tests/ViewController/support/UiTest.h"

#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::UiTest;
using ::testing::ElementsAre;

// Keeps the presences in the order they were clicked, repeats included.
class PresencePicks : public PresenceListDelegate {
  public:
    void presenceListWantChangePresence(std::int32_t presence) override {
        picked.push_back(presence);
    }
    std::vector<std::int32_t> picked;
};

class GroupPicks : public GroupListDelegate {
  public:
    // Despite its name, this callback hands over the picked group. The shared pointer is kept, so
    // a test can compare it with the very group it put in.
    void groupListWantChangePresence(const std::shared_ptr<Group>& group) override {
        picked.push_back(group);
    }
    std::vector<std::shared_ptr<Group>> picked;
};

// The pickers are built directly in the tests, with no login or home screen around them. The
// pointer is imitated with events sent straight to a row.
class PickersTest : public UiTest {
  protected:
    // sendEvent delivers before it returns, so the colour can be checked on the next line. No real
    // pointer moves, and the point (2, 2) merely lies inside the row.
    static void hover(QWidget& row) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(&row, &enter);
    }
    static void leave(QWidget& row) {
        QEvent leaving(QEvent::Leave);
        QCoreApplication::sendEvent(&row, &leaving);
    }
    // An empty optional is unequal to any colour, so a row whose background has none set fails the
    // checks for transparent as well.
    static std::optional<QColor> backgroundOf(PresenceListViewCell& row) {
        return row.backgroundView()->myColor();
    }
    std::shared_ptr<Group> group(const std::string& name, std::int32_t kind) {
        auto made = container().object<Group>();
        made->setName(name);
        // Only kind 0, the default group, has no GUID. Random ones keep groups of the same kind
        // apart.
        made->setGroupId(
            GroupId::withKind(kind, kind == 0 ? std::nullopt : std::optional(KTGUID::random())));
        return made;
    }
};

TEST_F(PickersTest, ThePresencePickerListsItsSevenRowsWithTheSeparatorThinAndBare) {
    PresenceListViewController picker;
    struct Row {
        std::int32_t presence;
        const char* name;
        int height;
    };
    // In the order shown, which isn't the order of the values: "Log out" is 0 yet comes sixth.
    // Value 5 is the separator, marked here by its null name.
    const Row rows[] = {
        {1, "Available", 24}, {2, "Away", 24},    {3, "Busy", 24}, {4, "Appear offline", 24},
        {5, nullptr, 3},      {0, "Log out", 24}, {6, "Quit", 24},
    };
    // Fatal, because the loop below reads seven rows by index.
    ASSERT_EQ(picker.presenceTableView()->numberOfRows(), 7);
    int total = 0;
    for (int index = 0; index < 7; ++index) {
        const Row& row = rows[index];
        SCOPED_TRACE(index);
        PresenceListViewCell* cell = picker.cellAtRow(index);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->type(), row.presence);
        EXPECT_EQ(picker.presenceTableView()->heightOfRow(index), row.height);
        total += row.height;
        if (row.name != nullptr) {
            EXPECT_EQ(cell->presenceLabel()->text(), row.name);
            EXPECT_FALSE(cell->presenceImageView()->pixmap().isNull());
            // The picker isn't shown in this test, so isVisible() would be false for all of it.
            // isHidden() tells whether the line itself was hidden.
            EXPECT_TRUE(cell->line()->isHidden());
        } else {
            EXPECT_FALSE(cell->line()->isHidden());
            EXPECT_TRUE(cell->presenceImageView()->pixmap().isNull());
            EXPECT_EQ(cell->presenceLabel()->text(), "") << "no name squeezed into the line";
        }
    }
    // Six rows of 24 and the separator's 3: 6 * 24 + 3 = 147.
    EXPECT_EQ(total, 147);
}

TEST_F(PickersTest, ThePresencePickerWidensToItsWidestNameAndNeverNarrows) {
    PresenceListViewController picker;
    picker.show();
    const int widened = picker.width();
    for (int row = 0; row < 7; ++row) {
        QLabel* label = picker.cellAtRow(row)->presenceLabel();
        if (!label->text().isEmpty() && picker.cellAtRow(row)->type() != 5) {
            // Takes the width the text asks for, not the label's present width, because a label
            // that cuts its text off would pass otherwise. A label at x 40 that asks for 70 must
            // find the picker at least 110 wide.
            EXPECT_LE(label->mapTo(&picker, QPoint(label->sizeHint().width(), 0)).x(), widened)
                << label->text().toStdString() << " shows whole";
        }
    }
    // How much room the names need depends on the font, so the widened size is checked only when
    // maxWidth() reports one.
    if (picker.maxWidth() > 0) {
        EXPECT_EQ(widened, picker.maxWidth());
        EXPECT_EQ(picker.height(), PresenceListViewController::kWidenedHeight);
    }
    picker.reloadData();
    EXPECT_EQ(picker.width(), widened) << "a reload keeps the width";
}

TEST_F(PickersTest, AClickOnARowTellsItsPresenceAndTheSelectionEndsAfterTheDelay) {
    PresencePicks picks;
    // The picker takes a shared pointer but the recorder is a local, so the deleter does nothing.
    // The recorder is declared before the picker and therefore outlives it.
    auto delegate = std::shared_ptr<PresencePicks>(&picks, [](PresencePicks*) {});
    // The argument is the time after which the selection ends, kept short so that the wait below
    // is brief.
    PresenceListViewController picker(50ms);
    picker.setDelegate(delegate);
    picker.show();
    for (int row = 0; row < 7; ++row) {
        QTest::mouseClick(picker.cellAtRow(row), Qt::LeftButton);
    }
    // The separator is clicked too and hands on its 5 like any other row.
    EXPECT_THAT(picks.picked, ElementsAre(1, 2, 3, 4, 5, 0, 6));
    // The last click still counts as selected here: no events have run since, so the delay can't
    // have ended it.
    EXPECT_EQ(picker.presenceTableView()->selectedRow(), 6);
    ASSERT_TRUE(processEventsUntil([&] { return !picker.presenceTableView()->selectedRow(); }));

    // A press that ends outside the row is no click.
    PresenceListViewCell* away = picker.cellAtRow(1);
    QTest::mousePress(away, Qt::LeftButton, {}, QPoint(4, 4));
    // The release goes to the row that got the press but lies 20 below its bottom edge, at y 44
    // for a row 24 high.
    QTest::mouseRelease(away, Qt::LeftButton, {}, QPoint(4, away->height() + 20));
    EXPECT_EQ(picks.picked.size(), 7u);
}

TEST_F(PickersTest, RowsTurnBeigeUnderThePointerButTheSeparatorDoesNot) {
    PresenceListViewController picker;
    picker.show();
    PresenceListViewCell* busy = picker.cellAtRow(2);
    hover(*busy);
    EXPECT_EQ(backgroundOf(*busy), ombrelBeigeColor());
    leave(*busy);
    EXPECT_EQ(backgroundOf(*busy), QColor(Qt::transparent));

    PresenceListViewCell* separator = picker.cellAtRow(4);
    // Makes sure the row about to be hovered really is the separator, so a changed order can't
    // make the check pass on another row.
    ASSERT_EQ(separator->type(), 5);
    hover(*separator);
    EXPECT_EQ(backgroundOf(*separator), QColor(Qt::transparent));

    // A row marked alone before its first fill never follows the pointer.
    GroupListViewCell alone;
    alone.setIsAlone(true);
    alone.setGroup(group("Family", 5));
    hover(alone);
    // The enter event was delivered by hand, so the row must also ignore one that reaches it, not
    // just go without tracking.
    EXPECT_FALSE(alone.isTracking());
    EXPECT_EQ(alone.backgroundView()->myColor(), QColor(Qt::transparent));
}

TEST_F(PickersTest, ThePresenceNamesAndImagesServeEveryValue) {
    struct Case {
        std::int32_t presence;
        const char* name;
        QSize small;
        QSize big;
    };
    // The two sizes belong to imageForPresence and imageForPresenceBig. "Quit" has 14 by 14 in
    // both, while the other named presences grow to 20 by 20.
    const Case cases[] = {
        {0, "Log out", {14, 14}, {20, 20}},
        {1, "Available", {14, 14}, {20, 20}},
        {2, "Away", {14, 14}, {20, 20}},
        {3, "Busy", {14, 14}, {20, 20}},
        {4, "Appear offline", {14, 14}, {20, 20}},
        {6, "Quit", {14, 14}, {14, 14}},
        // Anything else reads as offline, in the small image at both sizes.
        {9, "Offline", {14, 14}, {14, 14}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.presence);
        EXPECT_EQ(PresenceListViewCell::capitalizedStringPresence(row.presence), row.name);
        EXPECT_EQ(PresenceListViewCell::imageForPresence(row.presence).size(), row.small);
        EXPECT_EQ(PresenceListViewCell::imageForPresenceBig(row.presence).size(), row.big);
    }
    EXPECT_EQ(PresenceListViewCell::stringPresence(1), "available");
    // The separator's 5 isn't treated as an unknown value such as 9: it gives no text and no image
    // instead of the offline ones.
    EXPECT_TRUE(PresenceListViewCell::stringPresence(5).isEmpty());
    EXPECT_TRUE(PresenceListViewCell::imageForPresence(5).isNull());
}

TEST_F(PickersTest, TheGroupPickerNamesTheDefaultGroupAndGreysTheCurrentOneWhichStaysPickable) {
    GroupPicks picks;
    auto delegate = std::shared_ptr<GroupPicks>(&picks, [](GroupPicks*) {});
    GroupListViewController picker;
    picker.setDelegate(delegate);
    const auto standard = group("DefaultGroup", 0);
    const auto family = group("Family", 5);
    // The %1 looks like a placeholder of QString::arg and must come through as plain text.
    const auto work = group("Work %1", 5);
    picker.setSelectedGroup(family);
    picker.setGroupsArray({standard, family, work});
    picker.show();

    ASSERT_EQ(picker.groupTableView()->numberOfRows(), 3);
    // The height follows the number of groups: three rows here, one after the refill at the end.
    EXPECT_EQ(picker.height(), 3 * GroupListViewController::kRowHeight);
    EXPECT_EQ(picker.cellAtRow(0)->groupLabel()->text(), "My contacts");
    EXPECT_EQ(standard->name(), "My contacts") << "the group keeps the name it shows";
    EXPECT_EQ(picker.cellAtRow(2)->groupLabel()->text(), "Work %1");
    EXPECT_TRUE(picker.cellAtRow(1)->selected());
    EXPECT_FALSE(picker.cellAtRow(0)->selected());
    // WindowText is the palette role a QLabel draws its text with, so this is the colour the name
    // is seen in.
    EXPECT_EQ(picker.cellAtRow(1)->groupLabel()->palette().color(QPalette::WindowText),
              ombrelLightGreyColor());

    QTest::mouseClick(picker.cellAtRow(1), Qt::LeftButton);
    QTest::mouseClick(picker.cellAtRow(2), Qt::LeftButton);
    // The current group is grey but its click is handed on as well, so family comes first and work
    // second.
    EXPECT_THAT(picks.picked, ElementsAre(family, work));
    // Checked with no wait after the clicks, unlike the presence picker, whose selection lasts
    // until its delay has passed.
    EXPECT_FALSE(picker.groupTableView()->selectedRow()) << "no row counts as selected";

    // Fewer groups: the rows that are left are refilled, the others go.
    picker.setSelectedGroup(nullptr);
    picker.setGroupsArray({work});
    // Gives rows that are no longer needed a pass of the event loop to go away before they are
    // counted.
    processEvents();
    ASSERT_EQ(picker.groupTableView()->numberOfRows(), 1);
    EXPECT_EQ(picker.cellAtRow(0)->groupLabel()->text(), "Work %1");
    EXPECT_FALSE(picker.cellAtRow(0)->selected());
    EXPECT_EQ(picker.height(), GroupListViewController::kRowHeight);
}

}  // namespace
