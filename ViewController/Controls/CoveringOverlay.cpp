/*
 * Keeps a widget's frame equal to its parent's rect or to a sibling's geometry by watching the
 * events of the one widget it follows. Each constructor sets the frame, installs the filter and
 * raises the overlay. The filter only observes: it returns false on each path, so the watched
 * widget still handles its events.
 */
#include "ViewController/Controls/CoveringOverlay.h"

#include <QChildEvent>
#include <QEvent>

CoveringOverlay::CoveringOverlay(QWidget& parent) : QWidget(&parent) {
    setFocusPolicy(Qt::NoFocus);
    setGeometry(coveredFrame());
    parent.installEventFilter(this);
    raise();
}

CoveringOverlay::CoveringOverlay(QWidget& parent, QWidget& covered)
    : QWidget(&parent), covered_(&covered) {
    setFocusPolicy(Qt::NoFocus);
    setGeometry(coveredFrame());
    covered.installEventFilter(this);
    raise();
}

QRect CoveringOverlay::coveredFrame() const {
    if (covered_) {
        return covered_->geometry();
    }
    return parentWidget()->rect();
}

bool CoveringOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (covered_ && watched == covered_) {
        // A move counts here because geometry() is in the parent's coordinates, while a parent's
        // own rect() starts at 0, 0 wherever it stands.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            setGeometry(coveredFrame());
        }
        return false;
    }
    if (watched == parentWidget()) {
        switch (event->type()) {
            case QEvent::Resize:
                setGeometry(coveredFrame());
                break;
            case QEvent::ChildAdded:
            case QEvent::ChildPolished:
                if (!covered_ && static_cast<QChildEvent*>(event)->child() != this) {
                    raise();
                }
                break;
            default:
                break;
        }
    }
    return false;
}
