#pragma once

#include "ViewController/Login/SocialLoginViewController.h"
#include "platform/di/Injections.h"

#include <memory>

namespace Ui {
class GoogleViewController;
}

// The Google log-in page: Google's OAuth page with the server's parameters. It
// reads nothing back: the parameters send Google's answer to the session server,
// which then ends the log-in that the log-in screen waits for.
class GoogleViewController : public SocialLoginViewController {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<GoogleViewController>& in) {
        in.inherit<SocialLoginViewController>();
    }

    GoogleViewController();
    ~GoogleViewController() override;

    // Loads Google's page with the parameters.
    void viewDidAppear() override;

  protected:
    QWebEngineView* webview() override;
    NSButtonColor* backButton() override;
    void didFinishLoad(const QUrl& address) override;

  private:
    std::unique_ptr<Ui::GoogleViewController> ui_;
};
