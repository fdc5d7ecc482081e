#pragma once

#include "ViewController/App/MyWindow.h"
#include "ViewController/Conference/IncomingCallSettings.h"
#include "ViewController/Conference/InvitationControllerDelegate.h"
#include "ViewController/Sound/SoundPlayer.h"
#include "core/repositories/ContactRepository.h"
#include "platform/di/Injections.h"
#include "toolkit/KTBaseViewController.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class AvatarViewController;
class Contact;
class Invitation;

class QWidget;

namespace Ui {
class InvitationForConferenceView;
}

// The incoming-call popup: a borderless window of its own at the bottom right of the
// main screen, from "InvitationForConferenceView.ui", with the inviter's avatar and
// name, whether a call or a scheduled call comes in, and four answers (accept,
// decline, later and ignore, the close button), which it hands to its delegate
// before it closes. It rings once on the output chosen for ringing and closes
// unanswered after the ringing time-out, telling nobody. It never takes the keyboard:
// its window does not become active and its buttons take no focus, so a key typed
// elsewhere answers nothing. One popup serves one invitation. Main thread.
class InvitationForConferenceViewController
    : public QObject,
      public KTBaseViewController,
      public std::enable_shared_from_this<InvitationForConferenceViewController> {
    Q_OBJECT

  public:
    static void declareInjections(
        platform::di::Injections<InvitationForConferenceViewController>& in) {
        in.property("contactRepository", &InvitationForConferenceViewController::contactRepository);
        in.property("soundPlayer", &InvitationForConferenceViewController::soundPlayer_);
        in.property("incomingCallSettings", &InvitationForConferenceViewController::settings_);
    }

    // The sounds, by resource name.
    static constexpr const char* kIncomingCallSound = "ombrel_notif";
    static constexpr const char* kDeclineSound = "ombrel_Decline";
    static constexpr const char* kLaterSound = "ombrel_Answer_Later";

    InvitationForConferenceViewController();
    ~InvitationForConferenceViewController() override;

    void setConferenceInvitation(std::shared_ptr<Invitation> invitation);
    const std::shared_ptr<Invitation>& conferenceInvitation() const { return invitation_; }
    // Not kept alive by the popup.
    void setDelegate(std::weak_ptr<InvitationControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Prepares the view (the inviter, the ringing, the time-out) and shows the window.
    void display();
    // Hides the window and stops the ringing and the time-out; once is enough.
    void close();

    // The answers.
    void acceptInvitationAction();
    void declineInvitationAction();
    void laterInvitationAction();
    void ignoreInvitationAction();

    // The time-out: closes without an answer.
    void ringingCountDown();
    void stopIncomingCallSound();
    // The name line, from the inviter's contact (none: empty).
    void updateContactInformation(const std::shared_ptr<Contact>& contact);

    // The form, loaded on first ask; gone with the window once closed.
    QWidget* view();
    // The window while shown.
    MyWindow* window() const { return window_; }
    bool isRinging() const { return ringingTimer_.isActive(); }
    const std::shared_ptr<AvatarViewController>& avatarViewController() const {
        return avatarViewController_;
    }
    Ui::InvitationForConferenceView* ui() const { return ui_.get(); }

    std::shared_ptr<ContactRepository> contactRepository;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void prepareView();
    void registerRequestHandlers();
    std::string inviterId() const;
    bool isScheduledCall() const;
    QString messageLine() const;
    std::shared_ptr<ombrel::ui::Sound> loadSound(const char* name) const;
    std::weak_ptr<InvitationForConferenceViewController> weakSelf();
    // The answer told to the delegate, with the sound it plays first.
    void answer(void (InvitationControllerDelegate::*told)(const std::shared_ptr<Invitation>&),
                const std::shared_ptr<ombrel::ui::Sound>& sound);

    std::unique_ptr<Ui::InvitationForConferenceView> ui_;
    QPointer<QWidget> view_;
    QPointer<MyWindow> window_;
    QPointer<QWidget> typingIn_;
    std::shared_ptr<Invitation> invitation_;
    std::weak_ptr<InvitationControllerDelegate> delegate_;
    std::shared_ptr<AvatarViewController> avatarViewController_;
    QTimer ringingTimer_;
    std::shared_ptr<ombrel::ui::Sound> incomingCallSound_;
    std::shared_ptr<ombrel::ui::Sound> answerLaterSound_;
    std::shared_ptr<ombrel::ui::Sound> answerDeclineSound_;

    std::shared_ptr<ombrel::ui::SoundPlayer> soundPlayer_;
    std::shared_ptr<IncomingCallSettings> settings_;
};
