/*
 * Stores the permission to drag on the window widget as a dynamic property; a drag on a view looks
 * it up on the view's window and hands the move to the window system.
 */
#include "ViewController/Shell/WindowDrag.h"

#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace ombrel::ui {
namespace {

constexpr const char* kMovableProperty = "ombrelMovableByWindowBackground";

}  // namespace

void setMovableByWindowBackground(QWidget& window, bool movable) {
    window.setProperty(kMovableProperty, movable);
}

bool isMovableByWindowBackground(const QWidget& window) {
    return window.property(kMovableProperty).toBool();
}

bool startWindowDragFrom(QWidget& view) {
    QWidget* window = view.window();
    if (window == nullptr || !isMovableByWindowBackground(*window)) {
        return false;
    }
    // Null until the native window exists.
    QWindow* handle = window->windowHandle();
    return handle != nullptr && handle->startSystemMove();
}

}  // namespace ombrel::ui
