#pragma once

#include "platform/error/Error.h"

#include <QString>

class QWidget;

// The popups every screen shows over its content area, one at a time, and its one
// answer to a failed request.
class PopupsDelegate {
  public:
    virtual ~PopupsDelegate() = default;

    // A popup whose content is `view`, under the popup's image or under `title`.
    virtual void displayPopupWithView(QWidget* view) = 0;
    virtual void displayPopupWithView(QWidget* view, const QString& title) = 0;
    virtual void displayForTitle(const QString& title, const QString& message) = 0;
    // "Network error", "Please wait while reconnecting", a spinner and no button.
    virtual void displayNetworkError() = 0;
    virtual void displayWaitingPopupForTitle(const QString& title, const QString& subtitle) = 0;
    virtual void displayWaitingPopupForTitle(const QString& title) = 0;
    // A message that closes itself.
    virtual void displayHUDWithText(const QString& text) = 0;
    virtual void hidePopup() = 0;
    virtual void handleError(const platform::Error& error) = 0;
};
