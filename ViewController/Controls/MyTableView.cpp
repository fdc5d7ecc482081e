/*
 * Paints the alternating row bands behind the table's rows, taking the band layout from
 * geometry::rowBands and the two fills from the theme.
 */
#include "ViewController/Controls/MyTableView.h"

#include "ViewController/Geometry/TableRowBands.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QPainter>

namespace geometry = ombrel::ui::geometry;

MyTableView::MyTableView(QWidget* parent) : TableView(parent) {}

MyTableView::~MyTableView() = default;

void MyTableView::drawBackgroundInClipRect(QPainter& painter, const QRect& clip) {
    // The bands are laid out in the table's own coordinates, scrolled or not.
    const QPoint scrolled(horizontalOffset(), verticalOffset());
    // rowBands gets both rectangles in content coordinates, and the painter is shifted back by the
    // same offset: scrolled down by 30, a band at y 40 lands at viewport y 10.
    const QRect visible = viewport()->rect().translated(scrolled);
    painter.save();
    painter.translate(-scrolled);
    for (const geometry::RowBand& band : geometry::rowBands(
             ombrel::ui::fromQt(clip.translated(scrolled)), ombrel::ui::fromQt(visible),
             uniformRowHeight(), verticalIntercellSpacing())) {
        painter.fillRect(ombrel::ui::toQt(band.rect),
                         band.beige ? ombrelBeigeColor() : ombrelWhiteColor());
    }
    painter.restore();
}
