#pragma once

#include "ViewController/Settings/BaseSettingsViewController.h"
#include "ViewController/Settings/SystemProxySettings.h"

#include <memory>

class CustomCheckboxCell;
class CustomRadioCell;
class NSButtonColor;
class NSTextFieldColor;
class NSViewColor;
class QComboBox;
class QLabel;

namespace Ui {
class NetworkSettingsViewController;
}

// The proxy settings, shown alone as the window's "Network" tab: automatic or
// manual, and in manual mode direct or through a proxy. Only the two switches are
// stored; the proxy's values are shown and used nowhere. Everything is disabled
// after set-up but the button that opens the desktop's own proxy settings.
class NetworkSettingsViewController : public BaseSettingsViewController {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<NetworkSettingsViewController>& in) {
        in.inherit<BaseSettingsViewController>();
        in.property("systemProxySettings", &NetworkSettingsViewController::systemProxySettings_);
    }

    NetworkSettingsViewController();
    ~NetworkSettingsViewController() override;

    void awakeFromNib() override;

    // Starts the desktop's proxy settings; false (and "errorInfo:" logged) when the
    // program cannot be started.
    bool openSystemProxy();
    void autoMode();
    void manualMode();
    void directMode();
    void proxyMode();
    void selectProtocol();
    void updateAuthentificationState();
    void setControlEnabled(bool enabled);
    static void enableControl(QWidget& view) { control(view, true); }
    static void disableControl(QWidget& view) { control(view, false); }
    static void control(QWidget& view, bool enabled);

    CustomRadioCell* autoRadio() const;
    CustomRadioCell* manualRadio() const;
    CustomRadioCell* directRadio() const;
    CustomRadioCell* proxyRadio() const;
    NSViewColor* manualBox() const;
    QComboBox* protocolButton() const;
    NSTextFieldColor* portField() const;
    NSTextFieldColor* usernameField() const;
    NSTextFieldColor* passwordField() const;
    QLabel* usernameTitle() const;
    QLabel* passwordTitle() const;
    CustomCheckboxCell* useAuthentification() const;
    NSButtonColor* systemProxyButton() const;

  private:
    std::unique_ptr<Ui::NetworkSettingsViewController> ui_;
    std::shared_ptr<SystemProxySettings> systemProxySettings_;
};
