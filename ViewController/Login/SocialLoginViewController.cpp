/*
 * Puts a web page into the view a subclass supplies and hands its address changes and load ends to
 * the subclass's hooks. The page is built from the injected profile and pin settings, so both must
 * be set before awakeFromNib runs. Going back only asks the navigation for the log-in screen, and
 * does nothing once the navigation is gone.
 */
#include "ViewController/Login/SocialLoginViewController.h"

#include "ViewController/Controls/NSButtonColor.h"

#include <QLabel>
#include <QWebEngineView>

SocialLoginViewController::SocialLoginViewController(const QString& title) {
    titleTextField()->setText(title);
}

SocialLoginViewController::~SocialLoginViewController() {
    // The view goes before the page it shows, and the page before its profile.
    delete view_.data();
}

void SocialLoginViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    // A second pass would replace the page and connect the back button twice.
    if (loaded_) {
        return;
    }
    loaded_ = true;
    page_ = std::make_unique<SocialLoginPage>(webProfile_->profile(),
                                              CertificatePin(pages_->pinnedCertificateSha256));
    view_ = webview();
    view_->setPage(page_.get());
    connect(page_.get(), &QWebEnginePage::urlChanged, this,
            [this](const QUrl& address) { didCommitLoad(address); });
    connect(page_.get(), &QWebEnginePage::loadFinished, this,
            [this](bool /*ok*/) { didFinishLoad(page_->url()); });
    NSButtonColor* back = backButton();
    back->select();
    back->setOrange();
    connect(back, &QPushButton::clicked, this, [this] { this->back(); });
}

void SocialLoginViewController::back() {
    if (auto navigation = delegate()) {
        navigation->displayLogin();
    }
}
