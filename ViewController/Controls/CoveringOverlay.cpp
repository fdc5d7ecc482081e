#include "ViewController/Controls/CoveringOverlay.h"

#include <QChildEvent>
#include <QEvent>

CoveringOverlay::CoveringOverlay(QWidget& parent) : QWidget(&parent) {
    setFocusPolicy(Qt::NoFocus);
    setGeometry(parent.rect());
    parent.installEventFilter(this);
    raise();
}

bool CoveringOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget()) {
        switch (event->type()) {
            case QEvent::Resize:
                setGeometry(parentWidget()->rect());
                break;
            case QEvent::ChildAdded:
            case QEvent::ChildPolished:
                if (static_cast<QChildEvent*>(event)->child() != this) {
                    raise();
                }
                break;
            default:
                break;
        }
    }
    return false;
}
