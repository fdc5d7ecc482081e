#pragma once

#include <QTreeView>

// An outline that draws its own disclosure triangles (the images "disclosure_close"
// and "disclosure_open") and its own selection: a rounded blue gradient while it has
// the focus of the active window, a grey one otherwise.
class MyOutlineView : public QTreeView {
    Q_OBJECT

  public:
    explicit MyOutlineView(QWidget* parent = nullptr);

    // The first responder of the window that has the keyboard.
    bool isActive() const;

  protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
};
