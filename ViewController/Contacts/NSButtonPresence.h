#pragma once

#include <QPushButton>

// A button class that interface files may name for presence controls; it is a plain
// push button, made and drawn as one.
class NSButtonPresence : public QPushButton {
  public:
    explicit NSButtonPresence(QWidget* parent = nullptr) : QPushButton(parent) {}
};
