#pragma once

#include "ViewController/Base/BaseViewDelegate.h"
#include "ViewController/Base/PopupsDelegate.h"
#include "ViewController/Shell/PlatformViewController.h"
#include "core/managers/ConferenceManagerDelegate.h"
#include "core/managers/ConferenceManaging.h"
#include "platform/di/Injections.h"
#include "toolkit/KTBaseViewController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class ConferenceUser;
class MyImageView;
class MyPopupOver;
class MyProgressHUD;
class NSViewColor;
class NSViewLine;
class QLabel;

namespace google::protobuf {
class Message;
}

namespace Ui {
class BaseViewController;
}

// The base of the top-level screens. Every screen has the same frame, from
// "BaseViewController.ui": a header with its title and the line under it, the content
// area and a background image; the screen's own interface file fills the content area
// (setupUi(contentView())). It shows one popup at a time and the progress HUD over the
// content area, answers every failed request alike, and is one of the conference
// manager's delegates while it is loaded.
//
// A screen is made from the container that made its owner, which fills its
// injections: by KTBaseViewController::make, which then runs awakeFromNib, or by a
// lookup of its class, after which its owner runs awakeFromNib. It belongs to whoever
// holds its shared pointer (the core holds it weakly, as a delegate): an area that
// shows its widget takes it out again before it lets the screen go. A widget that
// ends inside its own signal goes with deleteLater (a screen that lets go of itself
// there, through animations::releaseLater); a job for the next turn or after
// a delay runs through animations::after(owner, ...), which drops it with its owner.
// ViewController/README.md has the whole pattern. Main thread only.
class BaseViewController : public QWidget,
                           public KTBaseViewController,
                           public PopupsDelegate,
                           public PlatformViewController,
                           public ConferenceManagerDelegate,
                           public std::enable_shared_from_this<BaseViewController> {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<BaseViewController>& in) {
        in.property("conferenceManager", &BaseViewController::conferenceManager_);
    }

    BaseViewController();
    ~BaseViewController() override;

    // Styles the screen and registers it with the conference manager, once however
    // often it runs. make() runs it after the injections; a screen that the window
    // system made runs it itself.
    virtual void awakeFromNib();

    // PopupsDelegate.
    void displayPopupWithView(QWidget* view) override;
    void displayPopupWithView(QWidget* view, const QString& title) override;
    void displayForTitle(const QString& title, const QString& message) override;
    void displayNetworkError() override;
    void displayWaitingPopupForTitle(const QString& title, const QString& subtitle) override;
    void displayWaitingPopupForTitle(const QString& title) override;
    void displayHUDWithText(const QString& text) override;
    void hidePopup() override;
    void handleError(const platform::Error& error) override;

    // The payload of a server's error response (its first extension), which the
    // error keeps alive; none for any other error.
    static std::shared_ptr<const google::protobuf::Message> extractErrorContent(
        const platform::Error& error);

    // The navigation delegate's answer, YES when it gives none.
    bool isReachable() const;
    void hideHeaderLine();

    // PlatformViewController: the screen is its own view.
    QWidget* view() override { return this; }
    void viewDidAppear() override {}
    void invitationReceived(const std::shared_ptr<Invitation>& invitation, Date time) override;

    // No longer one of the conference manager's delegates.
    virtual void unload();

    // The popup on screen and the last HUD made, while they stand.
    MyPopupOver* myPopupOver() const;
    MyProgressHUD* myProgressHUD() const;
    // Held for the screens that lay an instruction view over themselves.
    QWidget* instructionView() const { return instructionView_; }
    void setInstructionView(QWidget* view) { instructionView_ = view; }

    NSViewLine* headerLine() const;
    NSViewColor* headerView() const;
    QLabel* titleTextField() const;
    QWidget* contentView() const;
    MyImageView* backgroundImageView() const;

    std::shared_ptr<BaseViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<BaseViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ConferenceUser>& user() const { return user_; }
    void setUser(std::shared_ptr<ConferenceUser> user) { user_ = std::move(user); }
    const std::shared_ptr<ConferenceManaging>& conferenceManager() const {
        return conferenceManager_;
    }

  private:
    void layOutFrame();
    void style();
    // The popup held so far goes at once, without its animation.
    void replacePopup();

    std::unique_ptr<Ui::BaseViewController> ui_;
    QPointer<MyPopupOver> myPopupOver_;
    QPointer<MyProgressHUD> myProgressHUD_;
    QPointer<QWidget> instructionView_;
    std::weak_ptr<BaseViewDelegate> delegate_;
    std::shared_ptr<ConferenceUser> user_;
    std::shared_ptr<ConferenceManaging> conferenceManager_;
};
