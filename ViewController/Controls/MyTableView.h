#pragma once

#include "ViewController/Controls/TableView.h"

// The table of the import lists: a TableView whose rows lie on alternating bands, beige
// and white, painted under the table's background colour (clear unless set). The bands
// follow the uniform row height and the vertical spacing, whatever the rows' own
// heights, as the platform table's do.
class MyTableView : public TableView {
    Q_OBJECT

  public:
    explicit MyTableView(QWidget* parent = nullptr);
    ~MyTableView() override;

  protected:
    void drawBackgroundInClipRect(QPainter& painter, const QRect& clip) override;
};
