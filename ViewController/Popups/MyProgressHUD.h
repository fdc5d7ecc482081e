#pragma once

#include "ViewController/Popups/PopupRoot.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QWidget;

namespace Ui {
class MyProgressHUD;
}

// A short dark message from "MyProgressHUD.ui" that stands centred in the host's
// parent, blurs the host, and closes itself: it fades in, stays, and fades out.
//
// The HUD belongs to its host (as a Qt child) and deletes itself once closed, so its
// close runs also when the screen has shown another HUD meanwhile. Main thread.
class MyProgressHUD : public QObject {
    Q_OBJECT

  public:
    // Loads the HUD with `text` and puts it over `host` (initWithSuperview:andText:).
    MyProgressHUD(QWidget& host, const QString& text);
    ~MyProgressHUD() override;

    // Turns the host's blur back and fades out; then the HUD goes.
    void close();
    // Animates the value of the host's filter at `keyPath` ("filters.blur.inputRadius").
    // Only the blur exists here: the colour filter's paths act on nothing.
    void animateWithPath(const QString& keyPath, float from, float to);
    // Takes the view away at once (a HUD that another replaces); its close still runs.
    void removeView();

    QWidget* view() const;
    QLabel* titleText() const;
    QWidget* superview() const;

    static constexpr float kHostBlurRadius = 1.3F;

  private:
    void initWithNibName();
    void addToSuperview(QWidget& host);

    std::unique_ptr<Ui::MyProgressHUD> ui_;
    PopupRoot root_;
    QPointer<QWidget> host_;
    bool holdsBlur_ = false;
};
