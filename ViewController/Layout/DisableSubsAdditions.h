#pragma once

class QWidget;

// Switching every control below a view on or off. The walk gives each control the
// flag, so enabling again also enables what was disabled before for other reasons;
// the popups freeze their host by disabling the host widget itself instead.
//
// A view "answers" the enabling call as it would on the platform: the controls
// (buttons, text fields and labels, sliders, spin and combo boxes, item views) take
// Qt's enabled state, and our own views with an enabled flag (NSViewColor and its
// kin, MyBox) take their flag; a validating text field passes it on to its inner
// field. Plain container widgets answer nothing; the walk goes through them all the
// same.
namespace ombrel::ui {

// Gives `enabled` to `view` when it answers the call; answers whether it did.
bool setEnabledWhenAnswered(QWidget& view, bool enabled);

}  // namespace ombrel::ui

// For each direct child in order: the child takes the flag when it answers, the
// same runs on the child's own children (depth first), and the child is redrawn.
void setSubViewsEnabled(QWidget& view, bool enabled);
void disableSubViews(QWidget& view);
void enableSubViews(QWidget& view);
