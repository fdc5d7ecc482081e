// The outline of the contact lists at 10,000 rows in 50 sections (each section row and
// 199 entries), in a window of a list's size on the offscreen platform: reloadData of
// everything, one entry moved to another section and back, and scrolling the whole
// list by wheel steps. "…AndPaint" cases also deliver the events that follow, the
// frame painted included.
#include "ViewController/Controls/MyOutlineView.h"
#include "ViewController/Theme/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// With one row for each section, this gives 50 * (1 + 199) = 10,000 rows.
constexpr int kSections = 50;
constexpr int kEntriesPerSection = 199;
constexpr int kSectionHeight = 25;
constexpr int kEntryHeight = 46;
constexpr int kWheelStep = 3 * kEntryHeight;

QApplication& application() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // static like the application itself. The platform is set before the constructor reads it, and
    // setenv's last argument of 0 lets a value already in the environment win.
    static int argc = 1;
    static char name[] = "viewcontroller_lists_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

// A contact row: a name over a status line.
class EntryCell : public TableCellView {
  public:
    // The labels are children of the cell, so Qt deletes them with it.
    EntryCell() : name_(new QLabel(this)), status_(new QLabel(this)) {
        name_->setFont(Theme::defaultFontOfSize(14));
        status_->setFont(Theme::defaultFontOfSize(12));
        name_->setGeometry(12, 5, 260, 20);
        status_->setGeometry(12, 25, 260, 16);
    }
    void show(const QString& name, const QString& status) {
        name_->setText(name);
        status_->setText(status);
    }

  private:
    QLabel* name_;
    QLabel* status_;
};

struct Entry {
    QString name;
};

struct Section {
    QString name;
    // Shared pointers let an entry keep its identity while it moves between sections, since only
    // the pointer changes place.
    std::vector<std::shared_ptr<Entry>> entries;
};

class Contacts : public MyOutlineViewDataSource {
  public:
    Contacts() {
        for (int s = 0; s < kSections; ++s) {
            auto section = std::make_shared<Section>();
            section->name = QString("Group %1").arg(s);
            for (int e = 0; e < kEntriesPerSection; ++e) {
                section->entries.push_back(
                    std::make_shared<Entry>(Entry{QString("Contact %1.%2").arg(s).arg(e)}));
            }
            sections.push_back(section);
        }
    }

    int outlineViewNumberOfChildrenOfItem(MyOutlineView&, const OutlineItem& item) override {
        if (item.isRoot()) {
            return static_cast<int>(sections.size());
        }
        // An entry is not a Section, so the cast gives null and the entry reports no children.
        const auto section = item.as<Section>();
        return section ? static_cast<int>(section->entries.size()) : 0;
    }
    OutlineItem outlineViewChildOfItem(MyOutlineView&, int index,
                                       const OutlineItem& item) override {
        if (item.isRoot()) {
            return sections[static_cast<std::size_t>(index)];
        }
        // Only sections may arrive here as parents: the cast is not checked, and this relies on
        // entries having reported 0 children. The index must be within the count reported above.
        return item.as<Section>()->entries[static_cast<std::size_t>(index)];
    }
    bool outlineViewIsItemExpandable(MyOutlineView&, const OutlineItem& item) override {
        return item.as<Section>() != nullptr;
    }
    QWidget* outlineViewViewForItem(MyOutlineView& outline, const OutlineItem& item) override {
        // The static cast holds because Shown registers "Cell" with a factory that makes an
        // EntryCell.
        auto* cell = static_cast<EntryCell*>(outline.makeViewWithIdentifier("Cell", nullptr));
        if (const auto section = item.as<Section>()) {
            // The empty status overwrites whatever the cell's second label held before.
            cell->show(section->name, QString());
        } else {
            cell->show(item.as<Entry>()->name, QStringLiteral("Available"));
        }
        return cell;
    }
    double outlineViewHeightOfRowByItem(MyOutlineView&, const OutlineItem& item) override {
        return item.as<Section>() ? kSectionHeight : kEntryHeight;
    }

    // The source's side of a move, before the outline is told.
    void move(int fromSection, int fromIndex, int toSection, int toIndex) {
        auto& from = sections[static_cast<std::size_t>(fromSection)]->entries;
        // The pointer is copied out first, because erase destroys the slot it sits in.
        auto entry = from[static_cast<std::size_t>(fromIndex)];
        from.erase(from.begin() + fromIndex);
        auto& to = sections[static_cast<std::size_t>(toSection)]->entries;
        // toIndex counts places after the removal, which matters when both sections are the same.
        // No bounds are checked, so toIndex may be at most the target's size.
        to.insert(to.begin() + toIndex, entry);
    }

    std::vector<std::shared_ptr<Section>> sections;
};

// The list, every section open, shown.
struct Shown {
    Shown() {
        window.resize(320, 600);
        outline = new MyOutlineView(&window);
        outline->setGeometry(0, 0, 320, 600);
        // The cell factory and the data source are in place before anything is expanded or shown,
        // as rows and cells come from them.
        outline->registerNib([] { return new EntryCell(); }, "Cell");
        outline->setDataSource(source);
        outline->expandItem(OutlineItem());
        window.show();
        QApplication::processEvents();
    }

    // Members are initialised in this order, and a QWidget may not be built before the
    // QApplication exists, so app has to stay above window. Destruction runs in reverse, so the
    // window goes before the source.
    QApplication& app = application();
    std::shared_ptr<Contacts> source = std::make_shared<Contacts>();
    QWidget window;
    // Made with the window as its parent, which deletes it; nothing here may delete it again.
    MyOutlineView* outline = nullptr;
};

void rebuild(benchmark::State& state, bool paint) {
    Shown shown;
    for (auto _ : state) {
        shown.outline->reloadData();
        // Without paint, work that the reload leaves to the event loop stays out of the measured
        // time.
        if (paint) {
            QApplication::processEvents();
        }
    }
    state.counters["rows"] = shown.outline->numberOfRows();
}

void BM_FullRebuild(benchmark::State& state) {
    rebuild(state, false);
}
void BM_FullRebuildAndPaint(benchmark::State& state) {
    rebuild(state, true);
}

// A contact near the end of the first section moves into the second one, a few rows
// down, both on screen, and back the next time; the row slides to its new place.
void move(benchmark::State& state, bool paint) {
    Shown shown;
    MyOutlineView& outline = *shown.outline;
    // Entry 195 of the first section is row 196, since the section's own row is row 0. Its target,
    // entry 2 of the second section, is row 203. Rows 196 to 203 take 7 * 46 + 25 = 347 pixels,
    // which fits the height of 600.
    constexpr int kFrom = kEntriesPerSection - 4;
    constexpr int kTo = 2;
    outline.scrollRowToVisible(1 + kEntriesPerSection + 1 + kTo);
    // The scroll's own events are delivered here, ahead of the timed loop.
    QApplication::processEvents();
    const auto& sections = shown.source->sections;
    // Tells which way the next move goes. Going back takes the entry from place 2 and puts it at
    // 195 among the remaining 198, its old place, so each pair of moves restores the lists.
    bool there = false;
    for (auto _ : state) {
        if (there) {
            // The source changes first, so that it already has the new order when the outline is
            // told of the move.
            shown.source->move(1, kTo, 0, kFrom);
            outline.moveItemAtIndex(kTo, sections[1], kFrom, sections[0]);
        } else {
            shown.source->move(0, kFrom, 1, kTo);
            outline.moveItemAtIndex(kFrom, sections[0], kTo, sections[1]);
        }
        there = !there;
        if (paint) {
            QApplication::processEvents();
        }
    }
    // A missing view for the second section's row is taken to mean that it is off screen. The run
    // is then reported as an error, since it would not have timed visible rows.
    if (outline.viewAtColumn(0, outline.rowForItem(sections[1]), false) == nullptr) {
        state.SkipWithError("the sections' rows are off screen");
    }
}

void BM_MoveOneRow(benchmark::State& state) {
    move(state, false);
}
void BM_MoveOneRowAndPaint(benchmark::State& state) {
    move(state, true);
}

// Top to bottom by wheel steps of three entries, each step painted.
void BM_ScrollWholeList(benchmark::State& state) {
    Shown shown;
    QScrollBar& bar = *shown.outline->verticalScrollBar();
    std::int64_t steps = 0;
    for (auto _ : state) {
        // The maximum is read again at every step, so a change in the list's height during the
        // scroll is followed.
        for (int offset = 0; offset <= bar.maximum(); offset += kWheelStep) {
            bar.setValue(offset);
            QApplication::processEvents();
            ++steps;
        }
        // The jump back to the top and its paint are part of the measured time, but are not
        // counted as a step.
        bar.setValue(0);
        QApplication::processEvents();
    }
    // Divided by the iterations, this is the number of steps in one pass over the list.
    state.counters["steps"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
    // An inverted rate is time per step: 1,000 steps in 2 seconds are 500 per second, shown
    // inverted as 0.002 seconds.
    state.counters["step"] = benchmark::Counter(
        static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
}

}  // namespace

BENCHMARK(BM_FullRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRebuildAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveOneRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveOneRowAndPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollWholeList)->Unit(benchmark::kMillisecond);
