#pragma once

#include "ViewController/Layout/LayoutConstraint.h"

#include <QPointer>
#include <QWidget>

// The root view of a popup or HUD: it stands in the host's parent, above the host and
// its siblings, centred there, and goes at once when taken away. Once in the host's
// parent it belongs to that view, as a Qt child.
class PopupRoot {
  public:
    PopupRoot() = default;
    PopupRoot(const PopupRoot&) = delete;
    PopupRoot& operator=(const PopupRoot&) = delete;
    ~PopupRoot() { takeAway(); }

    void adopt(QWidget* root) { root_ = root; }
    QWidget* get() const { return root_; }
    explicit operator bool() const { return !root_.isNull(); }
    QWidget* operator->() const { return root_; }
    QWidget& operator*() const { return *root_; }

    // Into the host's parent, on top; nothing when the host has no parent.
    void standOver(QWidget& host);
    // Centred in the view it stands in, by constraints that follow its resizes.
    void centre();
    // Hidden and out of its parent now, deleted on the next turn of the event loop
    // (the removal may come from a click inside the root itself).
    void takeAway();

  private:
    QPointer<QWidget> root_;
    LayoutConstraints centring_;
};
