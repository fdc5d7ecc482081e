#pragma once

#include <QPointer>
#include <QWidget>

// A child as large as its parent that stays above its siblings, however many are
// added later: the base of what must lie over a view's children (its border, or a
// shield against the mouse). Made over one child of the parent instead, it keeps that
// child's frame and lies above what the parent held when it was made, while views
// added later (a popup) stand above it: a view that lies over another without being
// drawn into it (under a blur that the covered view carries).
class CoveringOverlay : public QWidget {
    Q_OBJECT

  public:
    explicit CoveringOverlay(QWidget& parent);
    // Over `covered`, a child of `parent`.
    CoveringOverlay(QWidget& parent, QWidget& covered);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QRect coveredFrame() const;

    QPointer<QWidget> covered_;
};
