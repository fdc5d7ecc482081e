#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class RowListView;

// The base of a row of a table or an outline (MyTableView, MyOutlineView): a view the
// list makes under an identifier and hands out again, for another row, once its own
// row has scrolled away or been reloaded. A row class clears in prepareForReuse what
// must not show on its next row (a selection look, a pending avatar load); what a row
// is given next (setContact:, setEvent: …) the data source sets, as for a new row.
class TableCellView : public QWidget {
    Q_OBJECT

  public:
    explicit TableCellView(QWidget* parent = nullptr);

    // The identifier the list made the view under; empty for a view made elsewhere.
    const QString& identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }

    // Run by the list just before it hands the view out for another row.
    virtual void prepareForReuse() {}

  private:
    friend class RowListView;

    QString identifier_;
    // The list that made it, whose pool it goes back to.
    QPointer<RowListView> list_;
};
