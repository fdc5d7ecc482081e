/*
 * Supplies the rows and data sources for the galleries' sample tables and outlines.
 * registerSampleRows has to run on a list before its rows are asked for, since both sources fetch
 * them by identifier and cast them to SampleRow unchecked. A row has one set of widgets for its
 * two looks, and each show method resets what the other changes, so a row can be used again for
 * another item.
 */
#include "ViewController/Gallery/SampleLists.h"

#include "ViewController/Controls/MyOutlineView.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/TableView.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QFontMetrics>
#include <QLabel>

namespace ombrel::ui::gallery {
namespace {

constexpr int kSectionHeight = 25;
constexpr int kNameHeight = 46;
// The whole padding goes into the row's height and half of it above the text, which leaves 4 units
// above and 4 below.
constexpr int kLinePadding = 8;
constexpr int kLineFontSize = 13;

void colour(QLabel& label, const QColor& color) {
    recolourTextField(label, color);
}

QRect lineRect(int width) {
    // Leaves 12 units free on each side: a table 300 wide gives 276, and one narrower than 24
    // gives 0 instead of a negative width. The caller fills in the height.
    return QRect(12, kLinePadding / 2, std::max(0, width - 24), 0);
}

}  // namespace

SampleRow::SampleRow(QWidget* parent)
    : TableCellView(parent),
      band_(new NSViewColor(QRect(), this)),
      name_(new QLabel(this)),
      line_(new QLabel(this)) {
    for (QLabel* label : {name_, line_}) {
        // Plain text shows a name with markup characters as it is written, where Qt would
        // otherwise guess at rich text.
        label->setTextFormat(Qt::PlainText);
    }
    name_->setFont(Theme::defaultFontOfSize(14));
    line_->setFont(Theme::defaultFontOfSize(12));
    colour(*line_, ombrelMediumGreyColor());
}

void SampleRow::showName(const QString& name, const QString& line) {
    band_->hide();
    name_->setFont(Theme::defaultFontOfSize(14));
    name_->setText(name);
    colour(*name_, ombrelDefaultTextColor());
    name_->setGeometry(12, 5, 260, 20);
    line_->setText(line);
    line_->setGeometry(12, 25, 260, 16);
    line_->show();
}

void SampleRow::showSection(const QString& name) {
    band_->changeColor(ombrelDarkGreyColor());
    // The band is wider than a row needs and is cut off at the row's edge, so it needn't follow
    // the row's width up to 2000 units.
    band_->setGeometry(0, 0, 2000, kSectionHeight);
    band_->show();
    name_->setText(name);
    name_->setFont(Theme::defaultFontOfSize(13));
    colour(*name_, ombrelWhiteColor());
    name_->setGeometry(12, 3, 260, 19);
    name_->raise();
    line_->hide();
}

// The tree has two levels: the root holds the sections and a section holds its names. A name isn't
// a SampleSection, so it gives null here and counts no children.
int SampleOutline::outlineViewNumberOfChildrenOfItem(MyOutlineView&, const OutlineItem& item) {
    if (item.isRoot()) {
        return static_cast<int>(sections_.size());
    }
    const auto section = item.as<SampleSection>();
    return section ? static_cast<int>(section->names.size()) : 0;
}

OutlineItem SampleOutline::outlineViewChildOfItem(MyOutlineView&, int index,
                                                  const OutlineItem& item) {
    if (item.isRoot()) {
        return sections_.at(static_cast<std::size_t>(index));
    }
    // Expects a section, as names report no children above; an index out of range makes at()
    // throw.
    return item.as<SampleSection>()->names.at(static_cast<std::size_t>(index));
}

bool SampleOutline::outlineViewIsItemExpandable(MyOutlineView&, const OutlineItem& item) {
    return item.as<SampleSection>() != nullptr;
}

QWidget* SampleOutline::outlineViewViewForItem(MyOutlineView& outline, const OutlineItem& item) {
    auto* row = static_cast<SampleRow*>(outline.makeViewWithIdentifier(kSampleRow, nullptr));
    if (const auto section = item.as<SampleSection>()) {
        row->showSection(section->name);
    } else if (const auto name = item.as<const QString>()) {
        // The status depends on the row's number in the outline: rows 3 and 6 read "Available", 4
        // and 5 read "Away".
        row->showName(*name, outline.rowForItem(item) % 3 == 0 ? "Available" : "Away");
    }
    return row;
}

double SampleOutline::outlineViewHeightOfRowByItem(MyOutlineView&, const OutlineItem& item) {
    return item.as<SampleSection>() ? kSectionHeight : kNameHeight;
}

QWidget* SampleLines::tableViewViewForRow(TableView& table, int row) {
    auto* view = static_cast<SampleRow*>(table.makeViewWithIdentifier(kSampleRow, nullptr));
    // Hides the band and blanks the row's own labels, as the wrapped text has a label of its own.
    view->showName(QString(), QString());
    // A row that comes back for another line already has this label, so it is looked up first and
    // made only once.
    QLabel* text = view->findChild<QLabel*>(QStringLiteral("sampleLine"));
    if (text == nullptr) {
        text = new QLabel(view);
        text->setObjectName(QStringLiteral("sampleLine"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(Theme::defaultFontOfSize(kLineFontSize));
        colour(*text, ombrelDefaultTextColor());
    }
    const QString& line = lines_.at(static_cast<std::size_t>(row));
    text->setText(line);
    QRect frame = lineRect(table.width());
    // Takes off the padding that the row's height includes: text 32 high gives a row of 40 and a
    // label of 32.
    frame.setHeight(static_cast<int>(tableViewHeightOfRow(table, row)) - kLinePadding);
    text->setGeometry(frame);
    text->show();
    return view;
}

double SampleLines::tableViewHeightOfRow(TableView& table, int row) {
    // Font and width must be those of the label, or the text would wrap differently from what is
    // measured here. The 10000 only leaves room for many lines. The result depends on the table's
    // width, so it goes stale when the table is resized.
    const QFontMetrics metrics(Theme::defaultFontOfSize(kLineFontSize));
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, lineRect(table.width()).width(), 10000), Qt::TextWordWrap,
                             lines_.at(static_cast<std::size_t>(row)));
    return wrapped.height() + kLinePadding;
}

void registerSampleRows(RowListView& list) {
    list.registerNib([] { return new SampleRow(); }, kSampleRow);
}

}  // namespace ombrel::ui::gallery
