#include "ViewController/Controls/MyOutlineView.h"

#include "ViewController/Geometry/ControlGeometry.h"
#include "ViewController/Resources/Resources.h"
#include "ViewController/Shell/QtGeometry.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace geometry = ombrel::ui::geometry;

namespace {

struct SelectionColors {
    QColor start;
    QColor end;
};

const SelectionColors kActiveSelection{QColor(62, 133, 197), QColor(48, 95, 152)};
const SelectionColors kInactiveSelection{QColor(190, 190, 190), QColor(150, 150, 150)};

// The cells draw no selection or focus of their own: the outline draws the selection.
class PlainCellDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }
};

}  // namespace

MyOutlineView::MyOutlineView(QWidget* parent) : QTreeView(parent) {
    setItemDelegate(new PlainCellDelegate(this));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    setPalette(palette);
}

bool MyOutlineView::isActive() const {
    return hasFocus() && window()->isActiveWindow();
}

void MyOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    if (selectionModel() != nullptr && selectionModel()->isSelected(index)) {
        const SelectionColors& colors = isActive() ? kActiveSelection : kInactiveSelection;
        QRectF row(0, option.rect.top(), viewport()->width(), option.rect.height());
        QRectF shape = ombrel::ui::toQt(geometry::outlineSelectionRect(ombrel::ui::fromQt(row)));
        QPainterPath rounded;
        rounded.addRoundedRect(shape, geometry::kOutlineSelectionRadius,
                               geometry::kOutlineSelectionRadius);
        QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
        fill.setColorAt(0, colors.start);
        fill.setColorAt(1, colors.end);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->strokePath(rounded, QPen(colors.end, geometry::kOutlineSelectionLineWidth));
        painter->fillPath(rounded, fill);
        painter->restore();
    }
    QTreeView::drawRow(painter, option, index);
}

void MyOutlineView::drawBranches(QPainter* painter, const QRect& rect,
                                 const QModelIndex& index) const {
    if (model() == nullptr || !model()->hasChildren(index)) {
        return;
    }
    QPixmap image =
        ombrel::ui::imageNamed(isExpanded(index) ? "disclosure_open" : "disclosure_close");
    if (image.isNull()) {
        return;
    }
    QRect cell(rect.right() - indentation() + 1, rect.top(), indentation(), rect.height());
    QSize shown = image.size() / image.devicePixelRatio();
    painter->drawPixmap(cell.x() + (cell.width() - shown.width()) / 2,
                        cell.y() + (cell.height() - shown.height()) / 2, image);
}

void MyOutlineView::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void MyOutlineView::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void MyOutlineView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        viewport()->update();
    }
    QTreeView::changeEvent(event);
}
