#pragma once

class QWidget;

// Moving a window by dragging its background, for the views that let a drag which
// starts on them move the window.
namespace ombrel::ui {

// Lets a top-level window be moved by a drag on its background views.
void setMovableByWindowBackground(QWidget& window, bool movable);
bool isMovableByWindowBackground(const QWidget& window);

// Starts moving the window of `view` with the pointer, when that window allows it;
// answers whether the move began (the window system may refuse).
bool startWindowDragFrom(QWidget& view);

}  // namespace ombrel::ui
