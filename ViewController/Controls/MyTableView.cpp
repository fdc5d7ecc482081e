#include "ViewController/Controls/MyTableView.h"

#include "ViewController/Geometry/TableRowBands.h"
#include "ViewController/Shell/QtGeometry.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace geometry = ombrel::ui::geometry;

MyTableView::MyTableView(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    applyRowPitch();
}

void MyTableView::setUniformRowHeight(float height) {
    rowHeight_ = height;
    applyRowPitch();
}

void MyTableView::setVerticalIntercellSpacing(float spacing) {
    verticalSpacing_ = spacing;
    applyRowPitch();
}

void MyTableView::applyRowPitch() {
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(
        static_cast<int>(std::lround(rowHeight_ + verticalSpacing_)));
    viewport()->update();
}

void MyTableView::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    viewport()->update();
}

void MyTableView::paintEvent(QPaintEvent* event) {
    {
        // The bands are laid out in the table's own coordinates, scrolled or not.
        const QPoint scrolled(horizontalOffset(), verticalOffset());
        const QRect clip = event->rect().translated(scrolled);
        const QRect visible = viewport()->rect().translated(scrolled);
        QPainter painter(viewport());
        painter.translate(-scrolled);
        for (const geometry::RowBand& band :
             geometry::rowBands(ombrel::ui::fromQt(clip), ombrel::ui::fromQt(visible), rowHeight_,
                                verticalSpacing_)) {
            painter.fillRect(ombrel::ui::toQt(band.rect),
                             band.beige ? ombrelBeigeColor() : ombrelWhiteColor());
        }
        painter.fillRect(clip, backgroundColor_);
    }
    QTableView::paintEvent(event);
}
