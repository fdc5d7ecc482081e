// The select popup list: its sizing, its marks, and clicks.
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/SelectViewCell.h"
#include "ViewController/Controls/SelectViewController.h"
#include "ViewController/Controls/TableView.h"
#include "ViewController/Theme/ThemeColors.h"
#include "tests/ViewController/support/UiTest.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ombrel::testing::UiTest;

// Stores the select's text at each call, so the length of the list also tells how often the
// delegate was told.
class RecordingSelectDelegate : public SelectDelegate {
  public:
    void selectDidChangedForSelect(SelectViewController& select) override {
        choices.push_back(select.getStringValue());
    }
    std::vector<QString> choices;
};

class SelectListTest : public UiTest {
  protected:
    std::vector<QVariant> texts(int count) const {
        std::vector<QVariant> items;
        for (int i = 0; i < count; ++i) {
            items.emplace_back(QString("Item %1").arg(i));
        }
        return items;
    }

    // Declared before the list because members are built in this order and the list's constructor
    // takes the delegate.
    std::shared_ptr<RecordingSelectDelegate> delegate = std::make_shared<RecordingSelectDelegate>();
    SelectViewController list{delegate};
};

TEST_F(SelectListTest, TwentyItemsGiveAViewOf400OverATableOf480) {
    list.setDatasArray(texts(20));
    const float width = list.getMaxWidth();
    // 20 rows of 24 make a table of 480, while the view around it stops at 400 and leaves the rest
    // to scrolling.
    EXPECT_EQ(list.height(), 400);
    EXPECT_EQ(list.selectTableView()->height(), 480);
    EXPECT_EQ(list.width(), static_cast<int>(width));
    // The text width is cut to whole pixels before the 15 is added: 80.6 would give 80 + 15 = 95.
    // Items 10 to 19 have the longest texts, and the last of them stands for all.
    EXPECT_EQ(width, static_cast<float>(
                         static_cast<int>(SelectViewController::widthOfString("Item 19")) + 15));
    EXPECT_EQ(list.selectTableView()->rectOfRow(0).height(), 24);
}

TEST_F(SelectListTest, TheWidthNeverShrinks) {
    list.setDatasArray({QString("A rather long choice of text")});
    const float wide = list.getMaxWidth();
    list.setDatasArray({QString("Short")});
    EXPECT_EQ(list.getMaxWidth(), wide);
    EXPECT_EQ(list.width(), static_cast<int>(wide));
}

TEST_F(SelectListTest, ItemsShowAsTextsDatesInEnglishOrNothing) {
    // Built in the system's time zone, so 15:05 shows as 03:05 PM wherever the test runs.
    const QDateTime afternoon(QDate(2024, 5, 6), QTime(15, 5), QTimeZone::systemTimeZone());
    list.setDateFormatString("hh:mm a");
    list.setDatasArray({QString("30 minutes"), QVariant(afternoon), QVariant(42)});
    EXPECT_EQ(list.cellAtRow(0)->groupLabel()->text(), "30 minutes");
    EXPECT_EQ(list.cellAtRow(1)->groupLabel()->text(), "03:05 PM");
    // A number is neither a text nor a date: its row exists, but with an empty label.
    EXPECT_EQ(list.cellAtRow(2)->groupLabel()->text(), "");
}

TEST_F(SelectListTest, ItemsThatMatchTheChoiceByTheirTextAreMarked) {
    const QDateTime nine(QDate(2024, 5, 6), QTime(9, 0), QTimeZone::systemTimeZone());
    list.setDateFormatString("hh:mm a");
    // With this format rows 0, 2 and 3 all read "09:00 AM" and row 1 reads "09:30 AM". The choice,
    // seven days on, reads "09:00 AM" as well, though it equals none of the items.
    list.setDatasArray({QVariant(nine), QVariant(nine.addSecs(1800)), QVariant(nine.addDays(1)),
                        QString("09:00 AM")});
    // Another date on another day, but with the same text.
    list.setSelectedItem(QVariant(nine.addDays(7)));
    list.reloadData();
    EXPECT_TRUE(list.cellAtRow(0)->isSelected());
    EXPECT_FALSE(list.cellAtRow(1)->isSelected());
    EXPECT_TRUE(list.cellAtRow(2)->isSelected());
    EXPECT_TRUE(list.cellAtRow(3)->isSelected());
    EXPECT_EQ(list.cellAtRow(0)->groupLabel()->palette().color(QPalette::WindowText),
              ombrelLightGreyColor());
    EXPECT_EQ(list.cellAtRow(1)->groupLabel()->palette().color(QPalette::WindowText),
              ombrelDefaultTextColor());
    // The index goes by the item itself and not by its text, so three marked rows still give no
    // index. The date of row 1, chosen next, is equal to its item and gives 1.
    EXPECT_EQ(list.getIndexValue(), SelectViewController::kNotFound);
    list.setSelectedItem(QVariant(nine.addSecs(1800)));
    EXPECT_EQ(list.getIndexValue(), 1);
}

TEST_F(SelectListTest, AClickTellsTheDelegateOnceAndLeavesNoSelection) {
    list.setDatasArray(texts(5));
    list.getMaxWidth();
    list.show();
    // Lets the shown list finish its layout, so that the cell has its place before it is clicked.
    processEvents();
    SelectViewCell* third = list.cellAtRow(2);
    ASSERT_NE(third, nullptr);
    QTest::mouseClick(third, Qt::LeftButton);
    processEvents();
    EXPECT_EQ(delegate->choices, (std::vector<QString>{"Item 2"}));
    EXPECT_EQ(list.getIndexValue(), 2);
    // The table's own selection ends up empty; the choice lives on in the list's index and in the
    // mark on the cell.
    EXPECT_FALSE(list.selectTableView()->selectionModel()->hasSelection());
    // The cell is asked for again instead of using the earlier pointer, so the check holds even if
    // the click rebuilt the rows.
    EXPECT_TRUE(list.cellAtRow(2)->isSelected());
    EXPECT_FALSE(list.cellAtRow(1)->isSelected());
}

TEST_F(SelectListTest, ACellTurnsBeigeUnderThePointer) {
    list.setDatasArray(texts(2));
    SelectViewCell* cell = list.cellAtRow(0);
    // Enter and leave events are sent straight to the cell, so neither a real pointer nor a
    // visible window is needed.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(cell, &enter);
    EXPECT_EQ(cell->backgroundView()->myColor(), ombrelBeigeColor());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(cell, &leave);
    EXPECT_EQ(cell->backgroundView()->myColor(), QColor(Qt::transparent));
}

}  // namespace
