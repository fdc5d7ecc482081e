/*
 * Switches a group box and its direct children on or off together, and blocks the mouse with an
 * overlay while it is off. The box keeps its own flag: setEnabled() stores it, shows or hides the
 * shield, then passes the flag on to the children present at that moment. A control added later
 * keeps its own state until the next call.
 */
#include "ViewController/Controls/MyBox.h"

#include "ViewController/Controls/CoveringOverlay.h"
#include "ViewController/Layout/DisableSubsAdditions.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// Takes every mouse event over the box while the box is disabled.
class MouseShield final : public CoveringOverlay {
  public:
    explicit MouseShield(QWidget& box) : CoveringOverlay(box) {
        // Qt then paints no background for the shield, so the box stays visible beneath it.
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
                // Accepting the event and returning true ends it here; an ignored mouse event
                // would travel on to the parent widget.
                event->accept();
                return true;
            default:
                return CoveringOverlay::event(event);
        }
    }
};

// Labels count as well, so captions change colour along with the fields.
bool isTextField(const QWidget& view) {
    return qobject_cast<const QLineEdit*>(&view) != nullptr ||
           qobject_cast<const QLabel*>(&view) != nullptr;
}

// The form's validating text field holds its own inner controls.
bool holdsInnerControls(const QWidget& view) {
    // inherits() compares class names through the meta-object, so the class itself need not be
    // known here.
    return isTextField(view) || view.inherits("NSTextFieldColor");
}

void setTextColor(QWidget& textField, const QColor& color) {
    // Works on a copy of the palette to keep its other colours. Line edits draw with Text and
    // labels with WindowText, so both roles are set.
    QPalette palette = textField.palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    textField.setPalette(palette);
}

}  // namespace

MyBox::MyBox(QWidget* parent) : QGroupBox(parent) {
    mouseShield_ = new MouseShield(*this);
    mouseShield_->show();
}

void MyBox::setEnabled(bool enabled) {
    enabled_ = enabled;
    mouseShield_->setVisible(!enabled);
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // The shield is governed by its visibility alone, and a child that is a window of its own,
        // such as a dialog, is not part of the box's content.
        if (child == mouseShield_ || child->isWindow()) {
            continue;
        }
        if (holdsInnerControls(*child)) {
            const auto inner = child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            for (QWidget* control : inner) {
                ombrel::ui::setEnabledWhenAnswered(*control, enabled);
            }
        }
        ombrel::ui::setEnabledWhenAnswered(*child, enabled);
        if (isTextField(*child)) {
            setTextColor(*child, enabled ? ombrelDefaultTextColor() : ombrelLightGreyColor());
        }
    }
}
