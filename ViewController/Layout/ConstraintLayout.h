#pragma once

#include "ViewController/Layout/LayoutConstraint.h"

#include <QLayout>

#include <memory>
#include <vector>

// The Qt layout behind the constraints: it places the children of one widget from
// the constraints that pin them to that widget or to other views, in the order the
// children were first constrained. Per axis a child takes both edges when both are
// pinned; otherwise its size (a width or height constraint or a fixed size, else its
// current size, else its size hint) and whichever edge or centre is pinned.
class ConstraintLayout final : public QLayout {
    Q_OBJECT

  public:
    explicit ConstraintLayout(QWidget& parent);
    ~ConstraintLayout() override;

    // The layout of `parent`, made when it has none; none when it has one of another
    // kind (the constraint then does nothing, and this is logged).
    static ConstraintLayout* of(QWidget& parent);

    void addConstraint(const LayoutConstraintRef& constraint);
    void removeConstraint(const LayoutConstraintRef& constraint);
    const LayoutConstraints& constraints() const { return constraints_; }

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    int indexOf(const QWidget* widget) const override;

  private:
    std::vector<std::unique_ptr<QLayoutItem>> items_;
    LayoutConstraints constraints_;
};
