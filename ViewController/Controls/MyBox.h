#pragma once

#include <QGroupBox>

class CoveringOverlay;

// A box that switches the controls in it on and off as a whole. Until it is enabled
// (it is made disabled) the box and everything in it ignore the mouse.
class MyBox : public QGroupBox {
    Q_OBJECT

  public:
    explicit MyBox(QWidget* parent = nullptr);

    // The box's own flag, not Qt's enabled state; through QWidget the name is Qt's.
    bool enabled() const { return enabled_; }
    // For each direct child in order: the inner controls of a text field or of a
    // validating text field take the flag, then the child itself when it answers,
    // and a text field shows the default text colour, or light grey when disabled.
    void setEnabled(bool enabled);

  private:
    bool enabled_ = false;
    CoveringOverlay* mouseShield_ = nullptr;
};
