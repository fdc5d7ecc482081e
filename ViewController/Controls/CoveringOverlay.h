#pragma once

#include <QWidget>

// A child as large as its parent that stays above its siblings, however many are
// added later: the base of what must lie over a view's children (its border, or a
// shield against the mouse).
class CoveringOverlay : public QWidget {
    Q_OBJECT

  public:
    explicit CoveringOverlay(QWidget& parent);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
