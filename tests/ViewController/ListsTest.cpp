/*
 * Drives the outline and the table with small data sources that count what they are asked, and
 * with row views that carry the text they show. A test changes the source's data first, then tells
 * the list about the change, and then compares the list's rows, the counters and the place of the
 * row views on screen. The counters live in the data source and are written to by the row views
 * and their factories, so the source has to outlive the window that owns the list.
 */
#include "ViewController/Controls/MyOutlineView.h"
#include "ViewController/Controls/TableView.h"
#include "tests/ViewController/support/UiTest.h"

#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;
using Animation = RowListView::Animation;
using IndexSet = RowListView::IndexSet;

constexpr int kRowHeight = 20;

// Tally of the work a list causes. Tests reset it by assigning {}, which keeps the object in
// place, so the pointers and references that rows and factories hold into it stay valid.
struct Counts {
    int made = 0;
    int reused = 0;
    int awakened = 0;
    int childrenAsked = 0;
};

// A row view that says what it shows.
class Row : public TableCellView {
  public:
    explicit Row(int* reuses) : reuses_(reuses) {}

    // Clearing the text makes a reused row that the data source fails to fill again show up as a
    // mismatch, instead of passing with its old name.
    void prepareForReuse() override {
        ++*reuses_;
        text.clear();
    }

    QString text;

  private:
    int* reuses_;
};

void registerRows(RowListView& list, Counts& counts) {
    for (const char* identifier : {"Section", "Entry"}) {
        // Both identifiers build the same kind of Row and count into the same tally. The factory
        // keeps a reference to counts, which therefore has to live as long as the list.
        list.registerNib(
            [&counts] {
                ++counts.made;
                return new Row(&counts.reused);
            },
            identifier);
    }
}

struct Entry {
    QString name;
};

// Entries are held by shared pointer so that a test can take one out, put it into another section
// and still hand the outline the same object as its item.
struct Section {
    QString name;
    std::vector<std::shared_ptr<Entry>> entries;
};

QString nameOf(const OutlineItem& item) {
    if (const auto section = item.as<Section>()) {
        return section->name;
    }
    const auto entry = item.as<Entry>();
    // An item that is neither a section nor an entry gives an empty string.
    return entry ? entry->name : QString();
}

// Sections of entries; an entry may be selected, a section not. The screen is the
// rows' owner, set up again for every row view made.
class Sections : public MyOutlineViewDataSource {
  public:
    // The outline view's rows are made with this object as their owner, which leads here. The
    // tests expect as many calls as views made, so a view taken from the pool must not cause one.
    // The count goes up before onAwake, which may itself reload the list and come back here.
    void awakeFromNib() {
        ++counts.awakened;
        if (onAwake) {
            onAwake();
        }
    }

    int outlineViewNumberOfChildrenOfItem(MyOutlineView&, const OutlineItem& item) override {
        // Counted before the item is looked at, so questions about the root, a section or an entry
        // all weigh the same.
        ++counts.childrenAsked;
        if (item.isRoot()) {
            return static_cast<int>(sections.size());
        }
        const auto section = item.as<Section>();
        return section ? static_cast<int>(section->entries.size()) : 0;
    }
    OutlineItem outlineViewChildOfItem(MyOutlineView&, int index,
                                       const OutlineItem& item) override {
        if (item.isRoot()) {
            return sections.at(static_cast<std::size_t>(index));
        }
        // Below the root only sections have children, so the item has to be a section here. An
        // index out of range throws from at().
        return item.as<Section>()->entries.at(static_cast<std::size_t>(index));
    }
    bool outlineViewIsItemExpandable(MyOutlineView&, const OutlineItem& item) override {
        return item.as<Section>() != nullptr;
    }
    QWidget* outlineViewViewForItem(MyOutlineView& outline, const OutlineItem& item) override {
        const bool section = item.as<Section>() != nullptr;
        // The cast relies on registerRows() having registered Row under both names. The view may
        // be new or reused and is empty either way, so the text is set each time.
        auto* row =
            static_cast<Row*>(outline.makeViewWithIdentifier(section ? "Section" : "Entry", this));
        row->text = nameOf(item);
        return row;
    }
    bool outlineViewShouldSelectItem(MyOutlineView&, const OutlineItem& item) override {
        return item.as<Section>() == nullptr;
    }

    std::shared_ptr<Section> section(const QString& name) const {
        for (const auto& section : sections) {
            if (section->name == name) {
                return section;
            }
        }
        // Null for an unknown name. entry() uses the result unchecked and so has to be given the
        // name of an existing section.
        return nullptr;
    }
    std::shared_ptr<Entry> entry(const QString& section, int index) const {
        return this->section(section)->entries.at(static_cast<std::size_t>(index));
    }

    std::vector<std::shared_ptr<Section>> sections;
    Counts counts;
    std::function<void()> onAwake;
};

// Sections "A", "B" … of `size` entries each, "A0", "A1" …
std::vector<std::shared_ptr<Section>> makeSections(int sections, int size) {
    std::vector<std::shared_ptr<Section>> made;
    for (int s = 0; s < sections; ++s) {
        auto section = std::make_shared<Section>();
        // Up to 26 sections get a letter, so that a whole list can be written out in a test: the
        // third is C, with C0, C1 and so on. Larger lists use S0, S1 and up.
        section->name = sections <= 26 ? QString(QChar('A' + s)) : QString("S%1").arg(s);
        for (int e = 0; e < size; ++e) {
            section->entries.push_back(
                std::make_shared<Entry>(Entry{section->name + QString::number(e)}));
        }
        made.push_back(section);
    }
    return made;
}

// An outline of every section open, on screen in a window of that size.
struct ShownOutline {
    ShownOutline(std::vector<std::shared_ptr<Section>> sections, QSize size) : window(size) {
        // The sections and the row factories are in place before setDataSource(), because from
        // then on the outline may ask for children and views. Expanding the root item opens all
        // the sections under it.
        source->sections = std::move(sections);
        outline->setGeometry(QRect(QPoint(), size));
        outline->setUniformRowHeight(kRowHeight);
        registerRows(*outline, source->counts);
        outline->setDataSource(source);
        outline->expandItem(OutlineItem());
        window.show();
        QCoreApplication::processEvents();
    }

    void clickRow(int row) {
        // rectOfRow() counts from the top of the whole list, so the scroll offset is taken off to
        // reach the viewport, and the result is then mapped to the window.
        const QPoint at =
            outline->rectOfRow(row).center() - QPoint(0, outline->verticalScrollBar()->value());
        // The click goes to the native window, so Qt looks for the widget under the point as it
        // does for a real mouse. That needs a window already shown.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          outline->viewport()->mapTo(&window, at));
    }

    // Declared first: the outline holds it weakly, its rows count into it to the end.
    std::shared_ptr<Sections> source = std::make_shared<Sections>();
    TestWindow window;
    // Owned by the window, which deletes it; the window has to be declared above, as its address
    // is used here.
    MyOutlineView* outline = new MyOutlineView(&window);
};

// Names of the rows now in the list, from top to bottom; entries of a closed section are not among
// them.
std::string rowsOf(MyOutlineView& outline) {
    QStringList names;
    for (int row = 0; row < outline.numberOfRows(); ++row) {
        names << nameOf(outline.itemAtRow(row));
    }
    return names.join(' ').toStdString();
}

// The first row view that does not show its row, or stands elsewhere; empty when none.
// `shown` counts the row views.
std::string mismatchedView(RowListView& list, const std::function<QString(int)>& nameAtRow,
                           int* shown = nullptr) {
    std::string mismatch;
    int count = 0;
    // Row views stand in viewport coordinates while rectOfRow() ignores scrolling, so the offset
    // is taken off before the two are compared.
    const int scrolled = list.verticalScrollBar()->value();
    list.enumerateAvailableRowViewsUsingBlock([&](QWidget* view, int row) {
        ++count;
        const auto* cell = dynamic_cast<Row*>(view);
        const QRect expected = list.rectOfRow(row).translated(0, -scrolled);
        // The first mismatch is the one reported, but the walk goes on so that the count covers
        // all the views.
        if (!mismatch.empty()) {
            return;
        }
        if (cell == nullptr || cell->text != nameAtRow(row)) {
            mismatch = "row " + std::to_string(row) + " shows \"" +
                       (cell ? cell->text.toStdString() : "no row") + "\"";
        } else if (view->y() != expected.y() || view->height() != expected.height() ||
                   !view->isVisible()) {
            mismatch = "row " + std::to_string(row) + "'s view stands at y " +
                       std::to_string(view->y()) + ", " + std::to_string(view->height()) +
                       " high, not " + std::to_string(expected.y()) + ", " +
                       std::to_string(expected.height());
        }
    });
    if (shown != nullptr) {
        *shown = count;
    }
    return mismatch;
}

// The same check with the names taken from the outline's items. It looks at views that exist and
// can't notice a row that has none, which is why callers also compare the count with the number of
// rows.
std::string mismatchedView(MyOutlineView& outline, int* shown = nullptr) {
    return mismatchedView(
        outline, [&outline](int row) { return nameOf(outline.itemAtRow(row)); }, shown);
}

class ListsTest : public UiTest {};

// Every row of three open sections of four fits on screen:
// A A0 A1 A2 A3 B B0 B1 B2 B3 C C0 C1 C2 C3. A section closed at the start has given
// its rows' views back. Single-row changes never ask for the children again; views
// come from the pool before any is made.
TEST_F(ListsTest, SingleRowChangesTouchOnlyTheirRowsAndReuseViews) {
    struct Case {
        std::string name;
        // Closed before the counters are reset, so that their views already wait in the pool when
        // the change begins.
        std::vector<QString> closed;
        std::function<void(MyOutlineView&, Sections&)> change;
        std::string rows;
        // The three numbers cover the change alone, and a case that leaves them out expects zero.
        // A closed section of four gives back four views: opening it again reuses 4 and makes 0,
        // while a row that comes in with nothing in the pool makes 1.
        int made = 0;
        int reused = 0;
        // Stays 0 unless everything is reloaded. With B closed that takes 3 questions: the root
        // and the two open sections A and C.
        int childrenAsked = 0;
    };
    const auto insertB9 = [](MyOutlineView& outline, Sections& source) {
        auto& entries = source.section("B")->entries;
        // The data changes before the outline is told, as in the other changes here, since the
        // outline may ask for the new row's view at once. Index 1 puts it right after B0.
        entries.insert(entries.begin() + 1, std::make_shared<Entry>(Entry{"B9"}));
        outline.insertItemsAtIndexes({1}, source.section("B"), Animation::EffectFade);
    };
    // The target index counts after the entry has been taken out: moving B0 to index 3 of its own
    // section gives B1 B2 B3 B0. The name and index are copied into the returned function, which
    // outlives this call.
    const auto moveB0 = [](const QString& to, int index) {
        return [to, index](MyOutlineView& outline, Sections& source) {
            auto b0 = source.entry("B", 0);
            auto& from = source.section("B")->entries;
            from.erase(from.begin());
            auto& into = source.section(to)->entries;
            into.insert(into.begin() + index, b0);
            outline.moveItemAtIndex(0, source.section("B"), index, source.section(to));
        };
    };
    const std::vector<Case> cases{
        {"a section closes",
         {},
         [](MyOutlineView& o, Sections& s) { o.collapseItem(s.section("B")); },
         "A A0 A1 A2 A3 B C C0 C1 C2 C3"},
        {"a closed section opens with the views it gave back",
         {"B"},
         [](MyOutlineView& o, Sections& s) { o.expandItem(s.section("B")); },
         "A A0 A1 A2 A3 B B0 B1 B2 B3 C C0 C1 C2 C3",
         0,
         4},
        {"a row comes in", {}, insertB9, "A A0 A1 A2 A3 B B0 B9 B1 B2 B3 C C0 C1 C2 C3", 1},
        {"a row comes in under a closed section", {"B"}, insertB9, "A A0 A1 A2 A3 B C C0 C1 C2 C3"},
        {"a row that came in under a closed section shows when it opens",
         {"B"},
         [&](MyOutlineView& o, Sections& s) {
             // Nothing is shown while B is closed. When it opens it has five entries for the four
             // views in the pool, so 4 are reused and 1 is made.
             insertB9(o, s);
             o.expandItem(s.section("B"));
         },
         "A A0 A1 A2 A3 B B0 B9 B1 B2 B3 C C0 C1 C2 C3",
         1,
         4},
        {"a row goes",
         {},
         [](MyOutlineView& o, Sections& s) {
             auto& entries = s.section("B")->entries;
             entries.erase(entries.begin() + 1);
             o.removeItemsAtIndexes({1}, s.section("B"), Animation::EffectFade);
         },
         "A A0 A1 A2 A3 B B0 B2 B3 C C0 C1 C2 C3"},
        {"a section goes with its rows",
         {},
         [](MyOutlineView& o, Sections& s) {
             s.sections.erase(s.sections.begin() + 1);
             o.removeItemsAtIndexes({1}, OutlineItem(), Animation::SlideUp);
         },
         "A A0 A1 A2 A3 C C0 C1 C2 C3"},
        {"a row moves down its section",
         {},
         moveB0("B", 3),
         "A A0 A1 A2 A3 B B1 B2 B3 B0 C C0 C1 C2 C3"},
        {"a row moves to another section",
         {},
         moveB0("C", 2),
         "A A0 A1 A2 A3 B B1 B2 B3 C C0 C1 B0 C2 C3"},
        {"a row moves into a closed section", {"C"}, moveB0("C", 0), "A A0 A1 A2 A3 B B1 B2 B3 C"},
        {"a row that moved into a closed section shows when it opens",
         {"C"},
         [&](MyOutlineView& o, Sections& s) {
             // The view of B0 goes back to the pool, where the four of the closed C already wait.
             // C then opens with five entries and reuses all 5.
             moveB0("C", 0)(o, s);
             o.expandItem(s.section("C"));
         },
         "A A0 A1 A2 A3 B B1 B2 B3 C B0 C0 C1 C2 C3",
         0,
         5},
        {"a section moves with its rows",
         {},
         [](MyOutlineView& o, Sections& s) {
             auto c = s.sections.back();
             s.sections.pop_back();
             s.sections.insert(s.sections.begin(), c);
             o.moveItemAtIndex(2, OutlineItem(), 0, OutlineItem());
         },
         "C C0 C1 C2 C3 A A0 A1 A2 A3 B B0 B1 B2 B3"},
        {"one row reloads",
         {},
         [](MyOutlineView& o, Sections& s) {
             // The entry keeps its identity and changes its name. Its row gives its view back and
             // takes one from the pool, hence 1 reused and none made.
             s.entry("B", 1)->name = "B1*";
             o.reloadItem(s.entry("B", 1));
         },
         "A A0 A1 A2 A3 B B0 B1* B2 B3 C C0 C1 C2 C3",
         0,
         1},
        {"reloadData asks for everything and keeps what was open",
         {"B"},
         [](MyOutlineView& o, Sections&) { o.reloadData(); },
         "A A0 A1 A2 A3 B C C0 C1 C2 C3",
         0,
         11,
         3},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ShownOutline shown(makeSections(3, 4), QSize(300, 400));
        MyOutlineView& outline = *shown.outline;
        Sections& source = *shown.source;
        for (const QString& name : test.closed) {
            outline.collapseItem(source.section(name));
        }
        // With B closed there are 11 rows and 4 views in the pool, 15 made in all. A higher number
        // would mean that the set-up itself made views it did not need.
        ASSERT_EQ(source.counts.made, outline.numberOfRows() + 4 * int(test.closed.size()));
        source.counts = {};

        test.change(outline, source);
        QCoreApplication::processEvents();

        EXPECT_EQ(rowsOf(outline), test.rows);
        EXPECT_EQ(source.counts.made, test.made) << "row views made";
        EXPECT_EQ(source.counts.reused, test.reused) << "row views reused";
        EXPECT_EQ(source.counts.awakened, source.counts.made) << "the owner set up for each made";
        EXPECT_EQ(source.counts.childrenAsked, test.childrenAsked);
        int views = 0;
        EXPECT_EQ(mismatchedView(outline, &views), "");
        // The longest list here has 16 rows, 320 high in a window of 400, so no row may be without
        // a view for being off screen.
        EXPECT_EQ(views, outline.numberOfRows()) << "every row on screen has its view";
    }
}

// 10,000 rows in 50 sections, scrolled through from top to bottom, back up and to the
// last row: row views are made for a screenful and handed out again for the rest.
TEST_F(ListsTest, ScrollingTenThousandRowsMakesAScreenfulOfViews) {
    // Each section brings its own row and 199 entries: 50 * 200 = 10000.
    ShownOutline shown(makeSections(50, 199), QSize(300, 200));
    MyOutlineView& outline = *shown.outline;
    ASSERT_EQ(outline.numberOfRows(), 10000);
    QScrollBar& bar = *outline.verticalScrollBar();
    ASSERT_EQ(bar.maximum(), 10000 * kRowHeight - outline.viewport()->height());
    // Partly shown rows at the top and at the bottom.
    const int screenful = outline.viewport()->height() / kRowHeight + 2;

    // Opening the sections gave the section rows' views back: they wait in the pool.
    const int madeBefore = shown.source->counts.made;
    int viewsBefore = 0;
    ASSERT_EQ(mismatchedView(outline, &viewsBefore), "");
    shown.source->counts = {};

    std::string mismatch;
    // No events are processed between moving the bar and checking, so the list has to put its
    // views in place within setValue(). The first mismatch is kept along with the offset at which
    // it appeared.
    const auto scrollTo = [&](int offset) {
        bar.setValue(offset);
        if (mismatch.empty()) {
            mismatch = mismatchedView(outline);
            if (!mismatch.empty()) {
                mismatch += " scrolled to " + std::to_string(offset);
            }
        }
    };
    // 37 is no multiple of the row height, so the rows at the edges are cut at ever different
    // places, while neighbouring positions still share most of their rows.
    for (int offset = 0; offset <= bar.maximum(); offset += 37) {
        scrollTo(offset);
    }
    // Jumps of 4 * 20 * 25 = 2000, or 100 rows, far more than fit on screen: no row stays, and the
    // whole set of views has to change over at once.
    for (int offset = bar.maximum(); offset >= 0; offset -= 4 * kRowHeight * 25) {
        scrollTo(offset);
    }
    outline.scrollRowToVisible(9999);
    EXPECT_EQ(mismatch, "");

    int views = 0;
    EXPECT_EQ(mismatchedView(outline, &views), "");
    EXPECT_NE(outline.viewAtColumn(0, 9999, false), nullptr);
    EXPECT_LE(views, screenful);
    // The views on screen at the start and those made while scrolling: a screenful and
    // the few that a section row's own identifier wants.
    EXPECT_LE(viewsBefore + shown.source->counts.made, screenful + 2);
    EXPECT_EQ(shown.source->counts.awakened, shown.source->counts.made);
    // The way down alone passes nearly all of the 10000 rows. With about a dozen views to go
    // round, almost every row has to be served by a reused one.
    EXPECT_GT(shown.source->counts.reused, 9000);
    EXPECT_EQ(int(outline.findChildren<Row*>().size()), madeBefore + shown.source->counts.made)
        << "views let go of are kept for reuse, not deleted nor lost";
    for (const Row* row : outline.findChildren<Row*>()) {
        // Negative for a view that waits in the pool. The others must carry the identifier their
        // row asks for, which shows that the pool doesn't mix the two kinds.
        const int at = outline.rowForView(row);
        if (at >= 0) {
            EXPECT_EQ(row->identifier(),
                      outline.isExpandable(outline.itemAtRow(at)) ? "Section" : "Entry");
        }
    }
}

// A screen that reloads its list in its set-up, which runs for every row view made
// (the profile tab does): the list finishes with every row shown once.
TEST_F(ListsTest, AnOwnerThatReloadsWhileItsRowsAreMadeLeavesEveryRowShownOnce) {
    auto source = std::make_shared<Sections>();
    source->sections = makeSections(3, 4);
    TestWindow window(QSize(300, 400));
    auto* outline = new MyOutlineView(&window);
    outline->setGeometry(0, 0, 300, 400);
    registerRows(*outline, source->counts);
    // Set up by hand rather than through ShownOutline, because the reload has to be in place
    // before the data source is given to the outline and the first row view is made.
    source->onAwake = [outline] { outline->reloadData(); };
    outline->setDataSource(source);
    window.show();
    outline->expandItem(OutlineItem());
    QCoreApplication::processEvents();

    EXPECT_EQ(rowsOf(*outline), "A A0 A1 A2 A3 B B0 B1 B2 B3 C C0 C1 C2 C3");
    int views = 0;
    EXPECT_EQ(mismatchedView(*outline, &views), "");
    EXPECT_EQ(views, 15);
    EXPECT_EQ(int(outline->findChildren<Row*>().size()), source->counts.made);
    // Making a view starts a reload in the middle of the current one. If a reload dropped the
    // views and made new ones, each would start another; two spare views are allowed beyond the 15
    // rows.
    EXPECT_LE(source->counts.made, 15 + 2);
}

// With A and B open (rows A A0 A1 A2 A3 B B0 B1 B2 B3 C C0 …), the selection is asked
// of the data source, which allows entries only, and follows its row as rows change.
TEST_F(ListsTest, SelectionIsAskedForAndFollowsItsRow) {
    // Row numbers before the change: A is 0 with its entries at 1 to 4, B is 5 with 6 to 9, C is
    // 10 with 11 to 14.
    struct Case {
        std::string name;
        IndexSet before;
        std::function<void(ShownOutline&)> change;
        IndexSet after;
    };
    const std::vector<Case> cases{
        {"a click selects its entry", {}, [](ShownOutline& s) { s.clickRow(2); }, {2}},
        {"a click on a section is refused and keeps the selection",
         {2},
         [](ShownOutline& s) { s.clickRow(5); },
         {2}},
        {"a key onto a section is refused and keeps the selection",
         {4},
         [](ShownOutline& s) { QTest::keyClick(s.outline, Qt::Key_Down); },
         {4}},
        {"a key onto an entry selects it",
         {2},
         [](ShownOutline& s) { QTest::keyClick(s.outline, Qt::Key_Down); },
         {3}},
        {"a row coming in above moves the selection down",
         {7},
         [](ShownOutline& s) {
             // A9 takes row 1, so B1 goes from 7 to 8. In the next case closing A removes four
             // rows above it, and 7 becomes 3.
             auto& entries = s.source->section("A")->entries;
             entries.insert(entries.begin(), std::make_shared<Entry>(Entry{"A9"}));
             s.outline->insertItemsAtIndexes({0}, s.source->section("A"), Animation::None);
         },
         {8}},
        {"a section closing above moves the selection up",
         {7},
         [](ShownOutline& s) { s.outline->collapseItem(s.source->section("A")); },
         {3}},
        {"the selected row going takes the selection",
         {7},
         [](ShownOutline& s) {
             auto& entries = s.source->section("B")->entries;
             entries.erase(entries.begin() + 1);
             s.outline->removeItemsAtIndexes({1}, s.source->section("B"), Animation::None);
         },
         {}},
        {"the selected row moving keeps it",
         {6},
         [](ShownOutline& s) {
             // B0 was row 6. Once it has left, C stands at row 9 and C0 at 10, so index 1 in C is
             // row 11, and the selection has to follow it there.
             auto b0 = s.source->entry("B", 0);
             auto& from = s.source->section("B")->entries;
             from.erase(from.begin());
             auto& into = s.source->section("C")->entries;
             into.insert(into.begin() + 1, b0);
             s.outline->moveItemAtIndex(0, s.source->section("B"), 1, s.source->section("C"));
         },
         {11}},
        {"reloadData keeps the selected rows",
         {3, 7},
         [](ShownOutline& s) { s.outline->reloadData(); },
         {3, 7}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ShownOutline shown(makeSections(3, 4), QSize(300, 400));
        // The key cases need the outline to have the focus in an active window, and activation may
        // take a while, so the test waits for it.
        shown.window.activateWindow();
        shown.outline->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
        shown.outline->selectRowIndexes(test.before, false);

        test.change(shown);

        EXPECT_EQ(shown.outline->selectedRowIndexes(), test.after);
        // With several rows selected this is the last of them: 7 for {3, 7}. An empty selection
        // gives -1.
        EXPECT_EQ(shown.outline->selectedRow(), test.after.empty() ? -1 : *test.after.rbegin());
    }
}

// Rows of their own heights, asked of the data source.
class Lines : public TableViewDataSource {
  public:
    int numberOfRowsInTableView(TableView&) override { return static_cast<int>(heights.size()); }
    QWidget* tableViewViewForRow(TableView& table, int row) override {
        // No owner is passed, so nothing is set up for a new view and the awakened count plays no
        // part in the table tests.
        auto* view = static_cast<Row*>(table.makeViewWithIdentifier("Entry", nullptr));
        view->text = QString::number(row);
        return view;
    }
    double tableViewHeightOfRow(TableView&, int row) override {
        // Keeps the rows in the order they were asked about, repeats included, so a test can tell
        // exactly which questions a change caused.
        heightsAsked.push_back(row);
        return heights.at(static_cast<std::size_t>(row));
    }
    std::set<int> tableViewSelectionIndexesForProposedSelection(
        TableView&, const std::set<int>& proposed) override {
        return select(proposed);
    }

    std::vector<double> heights;
    std::vector<int> heightsAsked;
    // Accepts the proposal as it stands until a test puts its own rule here.
    std::function<std::set<int>(const std::set<int>&)> select = [](const auto& rows) {
        return rows;
    };
    Counts counts;
};

struct ShownTable {
    explicit ShownTable(int rows) : window(QSize(300, 200)) {
        // The source is filled before the table gets it; the row count comes from the size of this
        // vector.
        source->heights.assign(static_cast<std::size_t>(rows), kRowHeight);
        table->setGeometry(0, 0, 300, 200);
        registerRows(*table, source->counts);
        table->setDataSource(source);
        window.show();
        QCoreApplication::processEvents();
    }

    std::string mismatch() {
        return mismatchedView(*table, [](int row) { return QString::number(row); });
    }

    std::shared_ptr<Lines> source = std::make_shared<Lines>();
    TestWindow window;
    TableView* table = new TableView(&window);
};

// A chat bubble that grew: its row is asked for its height again, and the rows below
// move down by the difference; no other row is asked.
TEST_F(ListsTest, ANotedHeightMovesTheRowsBelowAndAsksForThatRowOnly) {
    // Thirty rows of 20 make 600 in a window of 200, so the table scrolls and its range can show
    // the growth.
    ShownTable shown(30);
    TableView& table = *shown.table;
    const int range = table.verticalScrollBar()->maximum();
    shown.source->heightsAsked.clear();

    // Row 3 begins at 3 * 20 = 60 and grows from 20 to 60, so row 4 moves from 80 to 120 and the
    // scroll range gains 40. The point at 115, in row 5 before, now lies in row 3.
    shown.source->heights[3] = 60;
    table.noteHeightOfRowsWithIndexesChanged({3});

    EXPECT_EQ(shown.source->heightsAsked, std::vector<int>{3});
    EXPECT_EQ(table.rectOfRow(3), QRect(0, 60, table.viewport()->width(), 60));
    EXPECT_EQ(table.rectOfRow(4).top(), 120);
    EXPECT_EQ(table.verticalScrollBar()->maximum(), range + 40);
    EXPECT_EQ(shown.mismatch(), "");
    EXPECT_EQ(table.rowAtPoint(QPoint(5, 115)), 3);
}

// The table selects what its data source makes of the row a click proposes: a header row
// gives its first line, nothing keeps the selection.
TEST_F(ListsTest, ATableSelectsWhatItsDataSourceMakesOfAClick) {
    ShownTable shown(8);
    TableView& table = *shown.table;
    const auto click = [&](int row) {
        // Eight rows take 160 of the 200, so nothing is scrolled and the row's rectangle can be
        // mapped without an offset.
        const QPoint at = table.viewport()->mapTo(&shown.window, table.rectOfRow(row).center());
        QTest::mouseClick(shown.window.windowHandle(), Qt::LeftButton, {}, at);
    };
    // Rows 0 and 4 stand for headers and give the row after them, so a click on 4 selects 5. Row 2
    // passes as it is. Row 6 is dropped, and the empty answer leaves {2} selected.
    shown.source->select = [](const std::set<int>& rows) {
        std::set<int> chosen;
        for (int row : rows) {
            if (row % 4 == 0) {
                chosen.insert(row + 1);
            } else if (row != 6) {
                chosen.insert(row);
            }
        }
        return chosen;
    };

    click(4);
    EXPECT_EQ(table.selectedRowIndexes(), IndexSet{5});
    click(2);
    EXPECT_EQ(table.selectedRowIndexes(), IndexSet{2});
    click(6);
    EXPECT_EQ(table.selectedRowIndexes(), IndexSet{2});
}

// A row view the data source made itself belongs to the list, which deletes it when
// its row lets it go; one made by identifier waits in the pool.
TEST_F(ListsTest, ViewsTheDataSourceMadeItselfGoWithTheirRows) {
    class OwnViews : public TableViewDataSource {
      public:
        int numberOfRowsInTableView(TableView&) override { return 3; }
        QWidget* tableViewViewForRow(TableView&, int) override {
            auto* view = new QWidget();
            // The connection uses this object without a guard and fires when a view dies, so the
            // source has to outlive the views. Declaring it before the window sees to that, as the
            // window goes first.
            QObject::connect(view, &QObject::destroyed, [this] { ++deleted; });
            ++made;
            return view;
        }
        int made = 0;
        int deleted = 0;
    };
    auto source = std::make_shared<OwnViews>();
    TestWindow window;
    auto* table = new TableView(&window);
    table->setGeometry(0, 0, 300, 200);
    table->setDataSource(source);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(source->made, 3);

    table->reloadData();
    // Deferred deletions wait for an event loop to take them up, and none is running here, so they
    // are delivered by hand before the count is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Three views for the first load and three for the reload: without an identifier none is
    // reused, and the first three are gone.
    EXPECT_EQ(source->made, 6);
    EXPECT_EQ(source->deleted, 3);
}

}  // namespace
