// The device list: its rows, its chosen row and its clicks.
#include "ViewController/Controls/MyOutlineView.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/SelectListViewCell.h"
#include "ViewController/Controls/SelectListViewController.h"
#include "ViewController/Theme/ThemeColors.h"
#include "tests/ViewController/support/UiTest.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ombrel::testing::UiTest;

// Drives a real list widget, shown at 240 by 120, and checks which row is drawn as chosen, how
// high the rows are and what a click reports. The recorder keeps the index and the array pointer
// of each selectItem call for comparing afterwards. A new list is built for each test, and the
// default row is set before the data, because the drawn rows are read straight after setDatas.
class RecordingSelectViewDelegate final : public SelectViewDelegate {
  public:
    void selectItem(std::size_t index,
                    const std::shared_ptr<std::vector<QString>>& array) override {
        indexes.push_back(index);
        arrays.push_back(array);
    }
    std::vector<std::size_t> indexes;
    std::vector<std::shared_ptr<std::vector<QString>>> arrays;
};

class SelectListViewControllerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        list_ = std::make_unique<SelectListViewController>();
        list_->resize(240, 120);
        list_->show();
    }

    // Walks the rows from 0 until cellAtRow answers null, so the vector is as long as the list has
    // cells. A row counts as chosen only when its flag is set and its arrow is not hidden; if the
    // two disagree it reads as false.
    std::vector<bool> chosenRows() const {
        std::vector<bool> chosen;
        for (int row = 0; SelectListViewCell* cell = list_->cellAtRow(row); ++row) {
            chosen.push_back(cell->bIsSelected() && !cell->arrowImageView()->isHidden());
        }
        return chosen;
    }

    // A missing cell ends this helper only, not the test that called it, since a fatal assertion
    // returns from the function it stands in.
    void click(int row) {
        SelectListViewCell* cell = list_->cellAtRow(row);
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(30, 10));
    }

    std::unique_ptr<SelectListViewController> list_;
    // Rows 0 and 2 hold equal texts, so a click on row 2 shows whether the reported index comes
    // from the row or from a search for its text.
    std::shared_ptr<std::vector<QString>> datas_ = std::make_shared<std::vector<QString>>(
        std::vector<QString>{"Built-in", "Headset", "Built-in"});
};

TEST_F(SelectListViewControllerTest, DrawsTheDefaultRowAsChosenInRowsOf22) {
    list_->setDefaultRow("Headset");
    list_->setDatas(datas_);
    EXPECT_EQ(list_->datasArray(), datas_) << "the very array";
    EXPECT_EQ(list_->numberOfChildrenOfItem(), 3);
    EXPECT_EQ(chosenRows(), (std::vector<bool>{false, true, false}));
    SelectListViewCell* chosen = list_->cellAtRow(1);
    EXPECT_EQ(chosen->titleLabel()->text(), "Headset");
    EXPECT_EQ(chosen->backgroundView()->myColor(), std::optional<QColor>(ombrelLightGreyColor()));
    EXPECT_EQ(list_->cellAtRow(0)->backgroundView()->myColor(),
              std::optional<QColor>(ombrelWhiteColor()));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(
            list_->outlineView()->visualRect(list_->outlineView()->model()->index(row, 0)).height(),
            22);
    }

    // A default that is not in the list marks none; setDatasArray waits for a reload.
    list_->setDefaultRow("Gone");
    list_->reloadData();
    EXPECT_EQ(chosenRows(), (std::vector<bool>{false, false, false}));
    list_->setDatasArray(std::make_shared<std::vector<QString>>(std::vector<QString>{"Gone"}));
    EXPECT_EQ(list_->numberOfChildrenOfItem(), 1);
    // The count follows the new array at once, yet row 2 still has its old cell, because no reload
    // has run.
    EXPECT_EQ(list_->cellAtRow(2)->titleLabel()->text(), "Built-in");
}

TEST_F(SelectListViewControllerTest, AClickReportsTheFirstEqualTextWithTheArray) {
    auto delegate = std::make_shared<RecordingSelectViewDelegate>();
    list_->setDelegate(delegate);
    list_->setDefaultRow("Headset");
    list_->setDatas(datas_);
    click(2);
    // Row 2 reads "Built-in", and the first such text is at index 0, so 0 is reported and not 2.
    EXPECT_EQ(delegate->indexes, (std::vector<std::size_t>{0}));
    ASSERT_EQ(delegate->arrays.size(), 1u);
    EXPECT_EQ(delegate->arrays[0], datas_);
    // The click draws its row as chosen until the delegate's reload.
    EXPECT_EQ(chosenRows(), (std::vector<bool>{false, false, true}));
    // The recorder leaves the default row alone, so the reload goes back to "Headset" in row 1 and
    // the click's mark on row 2 is lost.
    list_->reloadData();
    EXPECT_EQ(chosenRows(), (std::vector<bool>{false, true, false}));
}

TEST_F(SelectListViewControllerTest, WithoutADelegateAClickOnlyRedraws) {
    list_->setDefaultRow("Headset");
    list_->setDatas(datas_);
    click(0);
    EXPECT_EQ(chosenRows(), (std::vector<bool>{true, false, false}));

    // A delegate that reloads the list at the click lets go of the clicked row safely.
    struct Reloading final : SelectViewDelegate {
        SelectListViewController* list;
        void selectItem(std::size_t index,
                        const std::shared_ptr<std::vector<QString>>& array) override {
            list->setDefaultRow((*array)[index]);
            // This runs while the clicked cell is still handling its mouse event, so the list must
            // cope with a reload from inside its own click.
            list->reloadData();
        }
    };
    auto reloading = std::make_shared<Reloading>();
    reloading->list = list_.get();
    list_->setDelegate(reloading);
    click(1);
    // Lets work queued by the reload run before the cells are read again.
    processEvents();
    EXPECT_EQ(chosenRows(), (std::vector<bool>{false, true, false}));
}

}  // namespace
