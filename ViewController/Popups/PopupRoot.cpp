/*
 * Moves a popup's root view into the host's parent, centres it and removes it again. Call
 * standOver before centre, which does nothing without a parent.
 */
#include "ViewController/Popups/PopupRoot.h"

#include "ViewController/Layout/NSUITools.h"

void PopupRoot::standOver(QWidget& host) {
    QWidget* hostSuperview = host.parentWidget();
    if (!root_ || hostSuperview == nullptr) {
        return;
    }
    root_->setParent(hostSuperview);
    root_->show();
    root_->raise();
}

void PopupRoot::centre() {
    if (!root_ || root_->parentWidget() == nullptr) {
        return;
    }
    // Dropping the earlier constraints lets centre be called again without piling them up.
    NSUITools::removeConstraints(centring_);
    centring_ = NSUITools::autoCenterView(root_, root_->parentWidget());
}

void PopupRoot::takeAway() {
    NSUITools::removeConstraints(centring_);
    centring_.clear();
    if (root_) {
        QWidget* root = root_;
        // Cleared first, so a second call finds nothing to remove.
        root_ = nullptr;
        root->hide();
        root->setParent(nullptr);
        root->deleteLater();
    }
}
