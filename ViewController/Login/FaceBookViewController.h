#pragma once

#include "ViewController/Login/FacebookSession.h"
#include "ViewController/Login/FacebookSessionDelegate.h"
#include "ViewController/Login/FacebookSuccessPage.h"
#include "ViewController/Login/SocialLoginViewController.h"
#include "core/services/AuthenticationService.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/di/Injections.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Ui {
class FaceBookViewController;
}

// The Facebook log-in page: Facebook's OAuth dialog with the server's parameters, in
// a session made at each display. The redirect to the success page is taken before
// it loads; the token it carries goes to the session server, which then ends the
// log-in that the log-in screen waits for. The hand-over waits for the server's
// acknowledgement (up to the request time-out) on a thread of its own under the
// waiting popup, so the window goes on drawing meanwhile.
class FaceBookViewController : public SocialLoginViewController, public FacebookSessionDelegate {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<FaceBookViewController>& in) {
        in.inherit<SocialLoginViewController>();
        in.property("authenticationService", &FaceBookViewController::authenticationService_);
        in.property("userDefaults", &FaceBookViewController::userDefaults_);
    }

    FaceBookViewController();
    ~FaceBookViewController() override;

    void awakeFromNib() override;
    // A new session, without the cached token and Facebook's cookies, loads the dialog.
    void viewDidAppear() override;
    // The cancel button: the session hears that its page was dismissed.
    void cancel();

    // The permissions granted with the last success page.
    const QString& permissions() const { return permissions_; }
    FacebookSession* session() const { return session_.get(); }
    // Whether a token is on its way to the server.
    bool isHandingOver() const { return handingOver_; }

    // FacebookSessionDelegate.
    void tokenResult(const FacebookTokenResult& result) override;
    void requestResult(const FacebookRequestResult& result) override;

  protected:
    QWebEngineView* webview() override;
    NSButtonColor* backButton() override;
    void didCommitLoad(const QUrl& address) override;
    void didFinishLoad(const QUrl& address) override;

  private:
    std::weak_ptr<FaceBookViewController> weakSelf();
    void takeSuccessPage(const QUrl& address);
    void handOver(const QString& token);
    void handedOver(std::uint64_t appearance);

    std::unique_ptr<Ui::FaceBookViewController> ui_;
    std::unique_ptr<FacebookSession> session_;
    std::unique_ptr<FacebookSuccessPage> successPage_;
    QString permissions_;
    bool handingOver_ = false;
    // Counts the displays, so that a hand-over of an earlier one closes nothing now.
    std::uint64_t appearance_ = 0;

    std::shared_ptr<AuthenticationService> authenticationService_;
    std::shared_ptr<platform::defaults::UserDefaults> userDefaults_;
};
