#pragma once

#include "ViewController/Controls/MyOutlineViewDataSource.h"
#include "ViewController/Controls/TableCellView.h"
#include "ViewController/Controls/TableViewDataSource.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class NSViewColor;
class QLabel;
class RowListView;

// Sample rows for the galleries' tables and outlines.
namespace ombrel::ui::gallery {

// A row of the samples: a name over a grey line, or a section's band with its name.
class SampleRow : public TableCellView {
  public:
    explicit SampleRow(QWidget* parent = nullptr);

    void showName(const QString& name, const QString& line);
    void showSection(const QString& name);

  private:
    NSViewColor* band_;
    QLabel* name_;
    QLabel* line_;
};

struct SampleSection {
    QString name;
    std::vector<std::shared_ptr<const QString>> names;
};

// Sections of names: a 25-unit band for each section, 46-unit rows for the names.
class SampleOutline : public MyOutlineViewDataSource {
  public:
    explicit SampleOutline(std::vector<std::shared_ptr<SampleSection>> sections)
        : sections_(std::move(sections)) {}

    int outlineViewNumberOfChildrenOfItem(MyOutlineView&, const OutlineItem& item) override;
    OutlineItem outlineViewChildOfItem(MyOutlineView&, int index, const OutlineItem& item) override;
    bool outlineViewIsItemExpandable(MyOutlineView&, const OutlineItem& item) override;
    QWidget* outlineViewViewForItem(MyOutlineView& outline, const OutlineItem& item) override;
    double outlineViewHeightOfRowByItem(MyOutlineView&, const OutlineItem& item) override;

  private:
    std::vector<std::shared_ptr<SampleSection>> sections_;
};

// Lines of text, each row as high as its text wrapped to the table's width, as the chat
// history's rows are.
class SampleLines : public TableViewDataSource {
  public:
    explicit SampleLines(std::vector<QString> lines) : lines_(std::move(lines)) {}

    int numberOfRowsInTableView(TableView&) override { return static_cast<int>(lines_.size()); }
    QWidget* tableViewViewForRow(TableView& table, int row) override;
    double tableViewHeightOfRow(TableView& table, int row) override;

  private:
    std::vector<QString> lines_;
};

// The identifier of the sample rows, registered on a list with registerSampleRows.
inline constexpr const char* kSampleRow = "SampleRow";
void registerSampleRows(RowListView& list);

// Keeps the data source alive as long as the widget that shows it.
template <typename T>
std::shared_ptr<T> keptBy(QObject& owner, std::shared_ptr<T> object) {
    QObject::connect(&owner, &QObject::destroyed, [object] {});
    return object;
}

}  // namespace ombrel::ui::gallery
