/*
 * Builds the incoming-call form, rings, and passes the user's answer to a delegate before taking
 * the window down. display() asks view() for the form, and the first such call runs prepareView(),
 * which looks up the inviter, starts the time-out and plays the ringing sound; only then does the
 * form get a window. Contact and profile loads answer through handlers registered in the
 * constructor. The four answers meet in answer(), while the time-out goes straight to close(). The
 * object must be owned by a shared_ptr, because answering and loading take pointers to itself.
 */
#include "ViewController/Conference/InvitationForConferenceViewController.h"

#include "ViewController/App/MyWindow.h"
#include "ViewController/Avatar/AvatarViewController.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Sound/AudioDeviceChoice.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/Contact.h"
#include "core/model/Invitation.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ProfileResults.h"
#include "ui_InvitationForConferenceView.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {

// The conference type of a scheduled conference.
constexpr std::int32_t kScheduledConference = 2;

}  // namespace

InvitationForConferenceViewController::InvitationForConferenceViewController() {
    ringingTimer_.setSingleShot(true);
    connect(&ringingTimer_, &QTimer::timeout, this, [this] { ringingCountDown(); });
    // Registered before view() can start the first load, so that no answer arrives without a
    // handler.
    registerRequestHandlers();
}

InvitationForConferenceViewController::~InvitationForConferenceViewController() {
    // Stops the sound and the timer, and leaves a shown window, with the form inside it, to
    // deferred deletion; only a form without a parent is deleted here.
    close();
    // A form never shown belongs to no window.
    if (view_ && view_->parentWidget() == nullptr) {
        delete view_;
    }
}

std::weak_ptr<InvitationForConferenceViewController>
InvitationForConferenceViewController::weakSelf() {
    // Empty until a shared_ptr owns the object, so it is of no use in the constructor.
    return weak_from_this();
}

void InvitationForConferenceViewController::registerRequestHandlers() {
    // An answer after the close finds the form gone with its window.
    onRequestSuccess<LoadContactsRequest>([this] {
        if (!view_) {
            return;
        }
        // The contact is looked up again by the inviter's id, so the handler depends on the
        // repository having it by now. Without one the name line is cleared and the avatar stays
        // as it is.
        auto contact = contactRepository ? contactRepository->contactWithId(inviterId()) : nullptr;
        updateContactInformation(contact);
        if (!contact) {
            return;
        }
        if (contact->profile()) {
            // prepareView() starts the loads before it creates the avatar controller, hence the
            // check.
            if (avatarViewController_) {
                avatarViewController_->setProfile(contact->profile());
            }
        } else {
            // Second stage: the profile's answer arrives in the LoadProfileRequest handler below.
            contact->loadProfile(weakSelf());
        }
    });
    onRequestSuccess<LoadProfileRequest, ProfileLoadedResult>(
        [this](const std::shared_ptr<ProfileLoadedResult>& loaded) {
            if (!view_) {
                return;
            }
            auto contact =
                contactRepository ? contactRepository->contactWithId(inviterId()) : nullptr;
            updateContactInformation(contact);
            if (loaded->profile && avatarViewController_) {
                avatarViewController_->setProfile(loaded->profile);
            }
        });
    // A contact or profile that does not load leaves the name line as it is.
    onRequestFailure<LoadContactsRequest>([](const platform::Error&) {});
    onRequestFailure<LoadProfileRequest>([](const platform::Error&) {});
}

void InvitationForConferenceViewController::setConferenceInvitation(
    std::shared_ptr<Invitation> invitation) {
    // Set the invitation before the form is built: prepareView() looks up the inviter once, and
    // afterwards only the message line is refreshed here.
    invitation_ = std::move(invitation);
    if (view_) {
        ui_->invitationMessageLabel->setText(messageLine());
    }
}

// Gives an empty id when there is no invitation or no inviter, so callers need no check of their
// own.
std::string InvitationForConferenceViewController::inviterId() const {
    return invitation_ && invitation_->inviter() ? invitation_->inviter()->string() : std::string();
}

bool InvitationForConferenceViewController::isScheduledCall() const {
    return invitation_ && invitation_->conferenceInfo() &&
           invitation_->conferenceInfo()->conferenceType() == kScheduledConference;
}

// Together with the name line: a scheduled call from Ann shows "Scheduled call:" above "Ann" and
// "Scheduling now", another call shows the localized incoming-call text above "Ann" alone.
QString InvitationForConferenceViewController::messageLine() const {
    return isScheduledCall()
               ? QStringLiteral("Scheduled call:")
               : ombrel::ui::localizedString(QStringLiteral("conference_incoming_call_key"));
}

QWidget* InvitationForConferenceViewController::view() {
    // Both are tested because view_ empties itself when the window deletes the form, while ui_
    // stays. A closed popup then gets null here instead of a second form that would ring again.
    if (!view_ && !ui_) {
        ui_ = std::make_unique<Ui::InvitationForConferenceView>();
        view_ = new QWidget();
        ui_->setupUi(view_);
        // The controller is the context of these connections, so a button still waiting for its
        // window's deletion calls nothing once the controller is gone.
        connect(ui_->acceptButton, &QPushButton::clicked, this,
                [this] { acceptInvitationAction(); });
        connect(ui_->declineButton, &QPushButton::clicked, this,
                [this] { declineInvitationAction(); });
        connect(ui_->laterButton, &QPushButton::clicked, this, [this] { laterInvitationAction(); });
        connect(ui_->buttonClose, &QPushButton::clicked, this,
                [this] { ignoreInvitationAction(); });
        // Must follow the assignment of view_, since updateContactInformation() does nothing
        // without it. It also means that asking for the view is enough to start the ringing and
        // the time-out.
        prepareView();
    }
    return view_;
}

// Null when there is no player or no such sound; callers check before playing. The output is read
// at load time, so a choice changed while the popup is up does not reach its sounds.
std::shared_ptr<ombrel::ui::Sound> InvitationForConferenceViewController::loadSound(
    const char* name) const {
    auto sound = soundPlayer_ ? soundPlayer_->soundNamed(QString::fromLatin1(name)) : nullptr;
    if (sound) {
        // Nothing stored: the default output.
        const auto stored = SettingsService::stringForKey(ombrel::ui::kAudioRingingUIDSelectedKey);
        sound->setPlaybackDeviceIdentifier(
            stored && stored->is_string() ? stored->get<std::string>() : std::string());
    }
    return sound;
}

void InvitationForConferenceViewController::prepareView() {
    // Appearance.
    ui_->whiteView->setCornerRadius(5);
    ui_->whiteView->changeColor(ombrelWhiteColor());
    auto* shadow = new QGraphicsDropShadowEffect(ui_->whiteView);
    shadow->setColor(ombrelDarkGreyColor());
    shadow->setBlurRadius(3);
    shadow->setOffset(0, 0);
    ui_->whiteView->setGraphicsEffect(shadow);
    ui_->beigeView->setCornerRadius(0);
    ui_->beigeView->changeColor(Qt::transparent);
    ui_->lineView->changeColor(ombrelLightGreyColor());
    ui_->invitationMessageLabel->setText(messageLine());
    ombrel::ui::recolourTextField(*ui_->invitationMessageLabel, ombrelMediumGreyColor());
    ui_->invitationMessageLabel->setFont(Theme::boldDefaultFontOfSize(15));
    ombrel::ui::recolourTextField(*ui_->nickNameLabel, ombrelDarkGreyColor());
    ui_->nickNameLabel->setFont(Theme::boldDefaultFontOfSize(18));
    ui_->acceptButton->setStringValue(
        ombrel::ui::localizedString(QStringLiteral("accept_invitation_key")));
    ui_->acceptButton->select();
    ui_->declineButton->setStringValue(
        ombrel::ui::localizedString(QStringLiteral("decline_invitation_key")));
    ui_->declineButton->setRed();
    ui_->laterButton->setGreen();
    ui_->buttonClose->setBackgroundColor(Qt::black);
    ui_->buttonClose->setColor(ombrelWhiteColor());
    ui_->buttonClose->setCornerRadius(13);

    // The inviter: none while the contacts load, and the load's answer comes back here.
    std::shared_ptr<Contact> contact;
    if (contactRepository) {
        contact = std::dynamic_pointer_cast<Contact>(
            contactRepository->objectWithId(inviterId(), weakSelf()));
    }
    updateContactInformation(contact);
    // A contact already held may still lack its profile; one that is missing gets its profile
    // requested by the contacts handler instead.
    if (contact && !contact->profile()) {
        contact->loadProfile(weakSelf());
    }

    avatarViewController_ = std::make_shared<AvatarViewController>(0, *ui_->avatarView);
    const QSize avatarSize = ui_->avatarView->size();
    avatarViewController_->setDesiredFrame(
        {0, 0, static_cast<double>(avatarSize.width()), static_cast<double>(avatarSize.height())});
    avatarViewController_->view()->setGeometry(QRect(QPoint(0, 0), avatarSize));
    // A profile at hand goes in before the thumbnail is asked for; otherwise the load handlers
    // supply it later.
    if (contact && contact->profile()) {
        avatarViewController_->setProfile(contact->profile());
    }
    ui_->avatarView->setBorder(0, Qt::transparent);
    avatarViewController_->setLoadBig(true);
    avatarViewController_->loadThumbnailAvatarView();
    avatarViewController_->setInteractionEnabled(true);

    // The time-out counts from the building of the form, not from the showing of the window.
    // Without injected settings it falls back to the same 30 seconds that IncomingCallSettings has
    // by default.
    ringingTimer_.start(settings_ ? settings_->ringingTimeout : std::chrono::milliseconds(30000));

    // All three are loaded with the form and any may be null, in which case the popup works
    // silently.
    incomingCallSound_ = loadSound(kIncomingCallSound);
    answerLaterSound_ = loadSound(kLaterSound);
    answerDeclineSound_ = loadSound(kDeclineSound);
    if (incomingCallSound_) {
        incomingCallSound_->play();
    }
}

void InvitationForConferenceViewController::updateContactInformation(
    const std::shared_ptr<Contact>& contact) {
    if (!view_) {
        return;
    }
    if (!contact) {
        ui_->nickNameLabel->clear();
        return;
    }
    const QString nickName = QString::fromStdString(contact->nickName());
    // One pass: a name holding "%1" stays as it is.
    ui_->nickNameLabel->setText(
        isScheduledCall() ? QStringLiteral("%1\nScheduling now").arg(nickName) : nickName);
}

void InvitationForConferenceViewController::display() {
    QWidget* content = view();
    // Null content means the popup was already closed and its form deleted; a window means it is
    // already up. Either way a repeated call changes nothing.
    if (content == nullptr || window_) {
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenFrame = screen != nullptr ? screen->geometry() : QRect(0, 0, 1280, 800);
    // The form's own size decides the window's. With a 300 by 150 form on a 1920 by 1080 screen at
    // the origin and the default margins, x is 1920 - 300 - 10 = 1610 and y is 1080 - 50 - 150 =
    // 880.
    const QSize size = content->size();
    const int rightMargin = settings_ ? settings_->rightMargin : 10;
    const int bottomMargin = settings_ ? settings_->bottomMargin : 50;
    // Bottom-up the window stands at y = 50 above the screen's bottom edge.
    const QRect frame(screenFrame.x() + screenFrame.width() - size.width() - rightMargin,
                      screenFrame.y() + screenFrame.height() - bottomMargin - size.height(),
                      size.width(), size.height());

    // The window the user is typing in, if any, keeps the keyboard.
    typingIn_ = QApplication::activeWindow();
    window_ = new MyWindow();
    // Borderless and see-through around the rounded panel.
    window_->setStyleMask(MyWindow::kBorderless);
    // It never becomes active, so the window the user types in keeps the keyboard.
    window_->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    window_->setContentView(content);
    window_->setFrame(frame, false);
    // Installed before show(), so that an activation caused by showing is already seen by
    // eventFilter().
    window_->installEventFilter(this);
    window_->show();
    window_->raise();
}

bool InvitationForConferenceViewController::eventFilter(QObject* watched, QEvent* event) {
    // Some platforms activate a window as it shows, whatever it asks: the activation
    // goes back to the window the user was typing in.
    if (watched == window_ && event->type() == QEvent::WindowActivate && typingIn_ &&
        typingIn_ != window_) {
        // Copied into the delayed call as a QPointer, because the window may be destroyed before
        // the call runs. The event itself is not swallowed: the base class lets it through.
        QPointer<QWidget> back = typingIn_;
        ombrel::ui::animations::after(this, std::chrono::milliseconds(0), [back] {
            if (back) {
                back->activateWindow();
            }
        });
    }
    return QObject::eventFilter(watched, event);
}

// May run several times, for instance from the delegate during an answer, then from answer(), then
// from the destructor: each step checks for or tolerates work already done.
void InvitationForConferenceViewController::close() {
    if (window_) {
        // Takes the popup off the screen at once, as the deletion waits for the event loop.
        window_->hide();
        // An answer closes the window from inside its button's click.
        window_->deleteLater();
        window_ = nullptr;
    }
    stopIncomingCallSound();
    ringingTimer_.stop();
}

void InvitationForConferenceViewController::stopIncomingCallSound() {
    if (incomingCallSound_ && incomingCallSound_->isPlaying()) {
        incomingCallSound_->stop();
    }
}

// For Decline: the ringing stops, the decline sound plays, userDidDeclineInvitation() gets the
// invitation, and the popup closes. The ringing stops first so the two sounds do not overlap.
void InvitationForConferenceViewController::answer(
    void (InvitationControllerDelegate::*told)(const std::shared_ptr<Invitation>&),
    const std::shared_ptr<ombrel::ui::Sound>& sound) {
    // Kept for the length of the answer: the delegate may let go of this popup.
    const auto self = shared_from_this();
    stopIncomingCallSound();
    if (sound) {
        sound->play();
    }
    // The lock keeps the delegate alive during the call. If it is already gone, nobody is told but
    // the popup still closes.
    if (auto delegate = delegate_.lock()) {
        ((*delegate).*told)(invitation_);
    }
    close();
}

void InvitationForConferenceViewController::acceptInvitationAction() {
    // No sound of its own: the null skips the playing step in answer().
    answer(&InvitationControllerDelegate::userDidAcceptInvitation, nullptr);
}

void InvitationForConferenceViewController::declineInvitationAction() {
    answer(&InvitationControllerDelegate::userDidDeclineInvitation, answerDeclineSound_);
}

void InvitationForConferenceViewController::laterInvitationAction() {
    answer(&InvitationControllerDelegate::userDidLaterInvitation, answerLaterSound_);
}

void InvitationForConferenceViewController::ignoreInvitationAction() {
    answer(&InvitationControllerDelegate::userDidIgnoreInvitation, nullptr);
}

// Bypasses answer(), so neither the delegate nor an answer sound is involved. Stopping the timer
// matters only when this is called directly, since the timer is single-shot.
void InvitationForConferenceViewController::ringingCountDown() {
    ringingTimer_.stop();
    close();
}
