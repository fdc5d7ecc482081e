/*
 * Runs a pick list whose current choice is kept here as a value and not as a table selection. The
 * table asks for rows through the data source, and each cell is filled from the item array and
 * marked by comparing it with the choice. A click travels from the cell to the row check, which
 * stores the item, reloads the table and then tells the delegate. Setting the choice from code
 * also tells the delegate, but leaves the rows as drawn.
 */
#include "ViewController/Controls/SelectViewController.h"

#include "ViewController/Controls/SelectViewCell.h"
#include "ViewController/Controls/TableView.h"
#include "ViewController/Geometry/SelectListGeometry.h"
#include "ViewController/Theme/Theme.h"
#include "toolkit/KTDateAdditions.h"
#include "ui_SelectViewController.h"

#include <QDateTime>
#include <QFontMetricsF>

#include <chrono>

namespace {

namespace geometry = ombrel::ui::geometry;

// Dates are shown in English, whatever the user's locale.
constexpr const char* kDateLocale = "en";

QSize toSize(geometry::Size size) {
    // The casts drop the fraction, so a width of 80.7 becomes 80.
    return QSize(static_cast<int>(size.width), static_cast<int>(size.height));
}

}  // namespace

// The table's data source: the list itself, which is no shared object of its own.
class SelectViewController::Rows final : public TableViewDataSource {
  public:
    explicit Rows(SelectViewController& list) : list_(list) {}

    int numberOfRowsInTableView(TableView&) override { return list_.numberOfRowsInTableView(); }
    QWidget* tableViewViewForRow(TableView&, int row) override {
        return list_.tableViewViewForRow(row);
    }
    double tableViewHeightOfRow(TableView&, int) override { return geometry::kSelectRowHeight; }
    bool tableViewShouldSelectRow(TableView&, int row) override {
        return list_.tableViewShouldSelectRow(row);
    }

  private:
    SelectViewController& list_;
};

SelectViewController::SelectViewController(std::weak_ptr<SelectDelegate> delegate, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::SelectViewController>()),
      rows_(std::make_shared<Rows>(*this)),
      delegate_(std::move(delegate)) {
    ui_->setupUi(this);
    TableView& table = *ui_->selectTableView;
    table.registerNib([this] { return makeCell(); }, kCellIdentifier);
    // The table holds its source weakly, so rows_ is what keeps it alive.
    table.setDataSource(rows_);
    biggestWidth_ = 0;
}

// Defined here, where Rows and the form class are complete types. The members go before QWidget
// deletes the child table, so the list's hold on the data source ends first.
SelectViewController::~SelectViewController() = default;

void SelectViewController::setDatasArray(std::vector<QVariant> items) {
    // The choice is left alone, so it may no longer be among the items; getIndexValue then gives
    // kNotFound.
    datasArray_ = std::move(items);
    reloadData();
}

void SelectViewController::setSelectedItem(const QVariant& item) {
    // The choice is stored before the call, so the delegate can read it from the list. It is told
    // even when the item equals the old choice.
    selectedItem_ = item;
    if (auto delegate = delegate_.lock()) {
        delegate->selectDidChangedForSelect(*this);
    }
}

QString SelectViewController::getStringValue() const {
    return stringFromItem(selectedItem_);
}

int SelectViewController::getIndexValue() const {
    for (std::size_t i = 0; i < datasArray_.size(); ++i) {
        // Equal items resolve to the first: with A, B, B and the choice B the index is 1.
        if (datasArray_[i] == selectedItem_) {
            return static_cast<int>(i);
        }
    }
    return kNotFound;
}

QString SelectViewController::stringFromItem(const QVariant& item) const {
    return displayText(item, dateFormatString_);
}

QString SelectViewController::displayText(const QVariant& item, const QString& dateFormat) {
    // The exact type is tested, so a number is not converted to text but falls through to the
    // empty string.
    if (item.typeId() == QMetaType::QString) {
        return item.toString();
    }
    if (item.typeId() == QMetaType::QDateTime) {
        // Only the instant is passed on; a time zone held by the QDateTime itself is not.
        const auto date = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(item.toDateTime().toMSecsSinceEpoch()));
        KTDateContext context;
        context.locale = kDateLocale;
        return QString::fromStdString(
            KTDateAdditions::stringWithFormat(date, dateFormat.toStdString(), context));
    }
    return QString();
}

double SelectViewController::widthOfString(const QString& text) {
    // This must stay the font that SelectViewCell gives its label, or the measured widths will not
    // fit the drawn text.
    return QFontMetricsF(Theme::defaultFontOfSize(13)).horizontalAdvance(text);
}

float SelectViewController::getMaxWidth() {
    std::vector<double> widths;
    widths.reserve(datasArray_.size());
    for (const QVariant& item : datasArray_) {
        widths.push_back(widthOfString(stringFromItem(item)));
    }
    // The width from earlier calls goes in with the new ones, so the result depends on past data
    // as well as on the present items.
    const geometry::SelectListSizing sizing = geometry::selectListSizing(biggestWidth_, widths);
    biggestWidth_ = sizing.biggestWidth;
    if (sizing.resized) {
        ui_->selectTableView->resize(toSize(sizing.table));
        resize(toSize(sizing.view));
    }
    return static_cast<float>(geometry::selectListWidth(biggestWidth_));
}

TableView* SelectViewController::selectTableView() const {
    return ui_->selectTableView;
}

SelectViewCell* SelectViewController::cellAtRow(int row) const {
    return qobject_cast<SelectViewCell*>(ui_->selectTableView->viewAtColumn(0, row, false));
}

int SelectViewController::numberOfRowsInTableView() {
    // Set again whenever the table asks for its row count, so another mode set in between does not
    // last past that.
    ui_->selectTableView->setSelectionMode(QAbstractItemView::NoSelection);
    return static_cast<int>(datasArray_.size());
}

SelectViewCell* SelectViewController::makeCell() {
    auto* cell = new SelectViewCell();
    cell->setController(this);
    // A cell serves one row after another: the click asks for the row it shows now.
    connect(cell, &SelectViewCell::clicked, this,
            [this, cell] { tableViewShouldSelectRow(ui_->selectTableView->rowForView(cell)); });
    return cell;
}

SelectViewCell* SelectViewController::tableViewViewForRow(int row) {
    auto* cell = static_cast<SelectViewCell*>(
        ui_->selectTableView->makeViewWithIdentifier(kCellIdentifier, nullptr));
    if (cell == nullptr || row < 0 || row >= static_cast<int>(datasArray_.size())) {
        return cell;
    }
    const QVariant& item = datasArray_[static_cast<std::size_t>(row)];
    cell->setItem(item);
    // Matching display text also counts as chosen: with the format yyyy, two dates in the same
    // year are both marked.
    cell->setSelected(item == selectedItem_ || stringFromItem(item) == getStringValue());
    return cell;
}

// Answers false even for a valid row, so the table makes no selection of its own; the choice is
// made here as a side effect. The reload comes before the delegate is told, and it restores the
// old row's colour as well as marking the new one.
bool SelectViewController::tableViewShouldSelectRow(int row) {
    if (row < 0 || row >= static_cast<int>(datasArray_.size())) {
        return false;
    }
    selectedItem_ = datasArray_[static_cast<std::size_t>(row)];
    reloadData();
    if (auto delegate = delegate_.lock()) {
        delegate->selectDidChangedForSelect(*this);
    }
    return false;
}

void SelectViewController::reloadData() {
    ui_->selectTableView->reloadData();
}
