#pragma once

#include <QColor>
#include <QTableView>

// A table whose rows lie on alternating bands, beige and white, painted under the
// table's own background (clear unless set) and its cells.
class MyTableView : public QTableView {
    Q_OBJECT

  public:
    explicit MyTableView(QWidget* parent = nullptr);

    // The platform table's row height and vertical spacing between rows: rows are
    // their sum apart, and each band is one row high.
    void setUniformRowHeight(float height);
    float uniformRowHeight() const { return rowHeight_; }
    void setVerticalIntercellSpacing(float spacing);
    float verticalIntercellSpacing() const { return verticalSpacing_; }

    // Drawn over the bands; the bands show only where it is clear.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return backgroundColor_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyRowPitch();

    float rowHeight_ = 17;
    float verticalSpacing_ = 2;
    QColor backgroundColor_ = Qt::transparent;
};
