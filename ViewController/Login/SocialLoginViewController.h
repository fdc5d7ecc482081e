#pragma once

#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Login/LoginPagesSettings.h"
#include "ViewController/Web/SocialLoginPage.h"
#include "ViewController/Web/WebProfile.h"
#include "platform/di/Injections.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <memory>

class NSButtonColor;

// What the Facebook and the Google log-in pages share: a web view over the log-in
// pages' profile, the parameters the server gave for the network's page, and the
// back button to the log-in screen (the navigation then logs out, since the server
// still waits for the page). The page is made when the interface has loaded, over
// the certificate pin of the settings.
class SocialLoginViewController : public BaseViewController {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<SocialLoginViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("loginPagesSettings", &SocialLoginViewController::pages_);
        in.property("webProfile", &SocialLoginViewController::webProfile_);
    }

    // `title` names the network's page in the screen's header.
    explicit SocialLoginViewController(const QString& title);
    ~SocialLoginViewController() override;

    void awakeFromNib() override;

    // Set by the navigation before it shows the page.
    void setParams(const QString& parameters) { params_ = parameters; }
    const QString& params() const { return params_; }

    // The back button.
    void back();

    SocialLoginPage& page() const { return *page_; }
    QWebEngineView* webView() const { return view_; }

  protected:
    const LoginPagesSettings& pagesSettings() const { return *pages_; }
    const std::shared_ptr<WebProfile>& webProfile() const { return webProfile_; }

    virtual QWebEngineView* webview() = 0;
    virtual NSButtonColor* backButton() = 0;
    // The page's address changed (a load committed), and a load ended.
    virtual void didCommitLoad(const QUrl& /*address*/) {}
    virtual void didFinishLoad(const QUrl& address) = 0;

  private:
    std::shared_ptr<LoginPagesSettings> pages_;
    // The profile outlives the page, and the page the view.
    std::shared_ptr<WebProfile> webProfile_;
    std::unique_ptr<SocialLoginPage> page_;
    QPointer<QWebEngineView> view_;
    QString params_;
    bool loaded_ = false;
};
