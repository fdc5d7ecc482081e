// The home screen's half that starts, receives and opens conferences: calls,
// meet-nows, favourites, the demonstration, incoming invitations and the room.

#include "ViewController/Conference/InvitationForConferenceViewController.h"
#include "ViewController/Contacts/ContactsViewController.h"
#include "ViewController/Placeholders/ConferenceViewController.h"
#include "ViewController/Placeholders/ConferencesListViewController.h"
#include "ViewController/Placeholders/ContactsListViewController.h"
#include "ViewController/Placeholders/MeetingsListViewController.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "core/model/Conference.h"
#include "core/model/Contact.h"
#include "core/model/DemoConferenceActivity.h"
#include "core/model/Favorite.h"
#include "core/model/Invitation.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "platform/log/Log.h"
#include "ui_ContactsViewController.h"

#include <algorithm>
#include <chrono>

namespace {

// Tag on the log lines written here, so the course of a call can be picked out of the log.
constexpr std::string_view kTag = "ContactsViewController";

// The favourite kinds.
constexpr std::int32_t kContactsFavorite = 0;
constexpr std::int32_t kOtherContactsFavorite = 1;
// Not a call: callFavorite opens the contacts import for this kind.
constexpr std::int32_t kImportFavorite = 2;
// Not a call either: it leads to the demonstration's introduction popup.
constexpr std::int32_t kDemoFavorite = 3;

QString localized(const char* key) {
    return ombrel::ui::localizedString(QString::fromLatin1(key));
}

// Joins ids or mails for a log line: "a" and "b" give "(a, b)", an empty list gives "()".
std::string listed(const std::vector<std::string>& items) {
    std::string text = "(";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? "" : ", ") + items[i];
    }
    return text + ")";
}

}  // namespace

// Starting calls.

std::shared_ptr<Conference> ContactsViewController::openConference() const {
    // Null both when there is no room and when the room holds no conference yet, as between
    // accepting an invitation and its success. Callers therefore need a single test to know
    // whether a call is running.
    return conferenceViewController_ ? conferenceViewController_->conference() : nullptr;
}

// Drops the users the running conference already has, keeping the order of the rest. With "b" in
// the conference, "a, b, c" becomes "a, c"; with no conference the list comes back unchanged.
std::vector<std::string> ContactsViewController::notYetInConference(
    const std::vector<std::string>& userIds) const {
    const auto conference = openConference();
    if (!conference) {
        return userIds;
    }
    std::vector<std::string> remaining;
    std::copy_if(userIds.begin(), userIds.end(), std::back_inserter(remaining),
                 [&](const std::string& id) { return conference->users().count(id) == 0; });
    return remaining;
}

void ContactsViewController::showCreatingConference() {
    displayWaitingPopupForTitle(localized("creating_conference_key"), QString());
}

// A running conference takes precedence: the users are invited into it and no second one is
// created. Otherwise a new one is requested, and its answer arrives in the CreateConferenceRequest
// handlers registered below.
void ContactsViewController::createConferenceWithUsers(const std::vector<std::string>& userIds) {
    platform::log::info(kTag, "CONF - Creating conference with users : " + listed(userIds));
    const std::vector<std::string> remaining = notYetInConference(userIds);
    if (const auto conference = openConference()) {
        // Into the running conference, also when nobody is left to add.
        conference->inviteUsers(remaining,
                                std::weak_ptr<KTAsyncRequestDelegate>(conferenceViewController_));
        // No waiting popup on this path: the room was passed as the delegate of the invitation, so
        // the handlers here that hide the popup are not the ones answered.
        return;
    }
    // Nobody to call and no conference to join: leaving here avoids a waiting popup that no answer
    // would take down.
    if (remaining.empty()) {
        return;
    }
    if (conferenceService) {
        conferenceService->createConference(remaining, weakAs<KTAsyncRequestDelegate>());
    }
    showCreatingConference();
}

// Chooses between three ways: inviting into the running conference, a meet-now when there are
// mails, or an ordinary conference when there are only user ids.
void ContactsViewController::createMeetNowWithUserIds(const std::vector<std::string>& userIds,
                                                      const std::vector<std::string>& userMails,
                                                      const std::optional<std::string>& message) {
    platform::log::info(kTag, "CONF - Creating meet now with users : " + listed(userIds) + " and " +
                                  listed(userMails));
    if (const auto conference = openConference()) {
        conference->inviteUsers(notYetInConference(userIds),
                                std::weak_ptr<KTAsyncRequestDelegate>(conferenceViewController_));
        return;
    }
    // Both lists must be empty to give up: a single mail without any user id is still enough for a
    // meet-now.
    if (userIds.empty() && userMails.empty()) {
        return;
    }
    if (!userMails.empty()) {
        if (conferenceService) {
            conferenceService->meetNowWithGuestIds(userIds, userMails, message.value_or(""),
                                                   weakAs<KTAsyncRequestDelegate>());
        }
    } else {
        // Without mails there are no guests to reach, so the message is not used and the answer
        // comes as a CreateConferenceRequest.
        createConferenceWithUsers(userIds);
    }
    showCreatingConference();
}

// Acts by the kind of favourite: the two contact kinds start a call, the others open a popup or
// the import, and an unknown kind does nothing.
void ContactsViewController::callFavorite(const std::shared_ptr<Favorite>& favorite) {
    if (!favorite) {
        return;
    }
    switch (favorite->type()) {
        case kContactsFavorite:
        case kOtherContactsFavorite: {
            std::vector<std::string> userIds;
            for (const auto& contact : favorite->contacts()) {
                // Contacts without a user id cannot be called and are skipped. If none is left,
                // createConferenceWithUsers gets an empty list, which creates nothing when no
                // conference is running.
                if (contact && contact->userId()) {
                    userIds.push_back(contact->userId()->string());
                }
            }
            createConferenceWithUsers(userIds);
            break;
        }
        case kImportFavorite:
            displayImportContacts();
            break;
        case kDemoFavorite:
            showDemoIntroductionPopup();
            break;
        default:
            break;
    }
}

// Details exist for one contact only, so a favourite with none or with several is ignored. The
// size test also makes front() valid.
void ContactsViewController::infoFavorite(const std::shared_ptr<Favorite>& favorite) {
    if (!favorite || favorite->contacts().size() != 1) {
        return;
    }
    if (auto shell = navigation()) {
        shell->displayContactDetails(favorite->contacts().front());
    }
}

// The demonstration.

void ContactsViewController::showDemoIntroductionPopup() {
    ui_->demoActionButton->select();
    ui_->demoCancelButton->setGrey();
    displayPopupWithView(ui_->demoPopupContent, QStringLiteral("Welcome to Ombrel"));
}

// Replaces the introduction popup with the waiting one and switches into the demonstration. The
// conference is kept in demoConference_, so a second start reuses the same object with its name
// and date.
void ContactsViewController::startDemo() {
    hidePopup();
    if (!demoConference_ && demoConferenceFactory_) {
        // Dated at its first start only.
        demoConference_ = demoConferenceFactory_();
        demoConference_->setName(DemoConferenceActivity::kDemoTitle);
        demoConference_->setDate(std::chrono::system_clock::now());
    }
    if (demoConference_) {
        demoConference_->switchInto(weakAs<KTAsyncRequestDelegate>());
    }
    displayWaitingPopupForTitle(QString());
}

void ContactsViewController::cancelDemo() {
    hidePopup();
}

// Incoming invitations.

void ContactsViewController::invitationReceived(const std::shared_ptr<Invitation>& invitation,
                                                Date /*time*/) {
    // One invitation popup at a time: a newer invitation closes the one on screen before its own
    // controller takes the member.
    if (invitationController_) {
        invitationController_->close();
    }
    invitationController_ = invitationFactory_ ? invitationFactory_() : nullptr;
    if (!invitationController_) {
        return;
    }
    // Invitation and delegate are both set before display(), so the popup has its content and
    // someone to report to from the moment it shows.
    invitationController_->setConferenceInvitation(invitation);
    invitationController_->setDelegate(weakAs<InvitationControllerDelegate>());
    invitationController_->display();
}

// Opens the room first and asks the server second; acceptSucceeded or acceptFailed then finishes
// the work and hides the waiting popup.
void ContactsViewController::userDidAcceptInvitation(
    const std::shared_ptr<Invitation>& invitation) {
    displayWaitingPopupForTitle(QString());
    // The room shows at once, and gets its conference when the accept succeeds.
    openConferenceWindow();
    // Remembers which room was opened for this accept, so that acceptSucceeded can tell whether it
    // is still the current one. It has to follow openConferenceWindow(), which may only now have
    // created the room.
    acceptingRoom_ = conferenceViewController_;
    if (invitation) {
        invitation->accept(weakAs<KTAsyncRequestDelegate>());
    }
}

// The waiting popup stays until the DeclineInvitationRequest handlers run; success and failure
// both hide it.
void ContactsViewController::userDidDeclineInvitation(
    const std::shared_ptr<Invitation>& invitation) {
    displayWaitingPopupForTitle(QString());
    if (invitation) {
        invitation->decline(weakAs<KTAsyncRequestDelegate>());
    }
}

// Same course as a decline, ended by the LaterInvitationRequest handlers.
void ContactsViewController::userDidLaterInvitation(const std::shared_ptr<Invitation>& invitation) {
    displayWaitingPopupForTitle(QString());
    if (invitation) {
        invitation->later(weakAs<KTAsyncRequestDelegate>());
    }
}

// Ignoring sends no request, so no waiting popup is opened either.
void ContactsViewController::userDidIgnoreInvitation(
    const std::shared_ptr<Invitation>& /*invitation*/) {}

// Shared by the three activity notices below: once the conference has ended, or was declined or
// joined, its popup has nothing left to ask.
void ContactsViewController::closeInvitationFor(const KTGUID& conferenceId) {
    if (!invitationController_) {
        return;
    }
    const auto& invitation = invitationController_->conferenceInvitation();
    // News of another conference leaves the popup of this one ringing.
    if (invitation && invitation->conferenceId() && *invitation->conferenceId() == conferenceId) {
        // The controller is closed but stays in the member, so the next invitationReceived calls
        // close() on it again.
        invitationController_->close();
    }
}

void ContactsViewController::activeActivityDidEnded(const KTGUID& conferenceId) {
    closeInvitationFor(conferenceId);
}

void ContactsViewController::activeActivityDidOwnDeclined(const KTGUID& conferenceId) {
    closeInvitationFor(conferenceId);
}

// Joining also changes what the meetings list shows, hence the reload, which happens whether or
// not a popup was open.
void ContactsViewController::activeActivityDidOwnJoined(const KTGUID& conferenceId) {
    closeInvitationFor(conferenceId);
    if (meetingsList_) {
        meetingsList_->reloadData();
    }
}

// The room.

void ContactsViewController::openConferenceWindow() {
    platform::log::info(kTag, "CONF - opening conference view");
    // The room is created once and reused: later calls only bring it to the front. Its delegate is
    // set here, so a room made elsewhere would need the same setup.
    if (!conferenceViewController_ && conferenceViewFactory_) {
        conferenceViewController_ = conferenceViewFactory_();
        conferenceViewController_->awakeFromNib();
        conferenceViewController_->setConferenceViewDelegate(weakAs<ConferenceViewDelegate>());
    }
    if (auto shell = navigation(); shell && conferenceViewController_) {
        shell->displayConference(conferenceViewController_);
    }
}

// Needs a room, so callers run openConferenceWindow() first; without one the conference is dropped
// silently.
void ContactsViewController::giveConferenceToRoom(const std::shared_ptr<Conference>& conference) {
    if (!conferenceViewController_) {
        return;
    }
    // The people of the conference the room held no longer count against the limit.
    if (conferenceViewController_->conference() != conference && contactsList_) {
        contactsList_->clearInConferenceUserList();
    }
    // Must stay after the comparison above: set earlier, the old and new conference would always
    // be equal and the in-conference list would never be cleared.
    conferenceViewController_->setConference(conference);
}

// Passing null is how the room is given up. From then on openConference() returns null, a pending
// accept no longer finds its room, and the next openConferenceWindow() builds a new one.
void ContactsViewController::setConferenceViewController(
    std::shared_ptr<ConferenceViewController> screen) {
    conferenceViewController_ = std::move(screen);
    // However the leave went (a lost network answers none), the room is closed.
    if (!conferenceViewController_ && contactsList_) {
        contactsList_->clearInConferenceUserList();
    }
}

// The list filled here is emptied when the room gets another conference, when the room is given up
// and when the conference finishes.
void ContactsViewController::userWithIdHasBeenAddedToConference(const std::string& userId) {
    if (contactsList_) {
        contactsList_->addUserToInConferenceList(userId);
    }
}

// Clears the in-conference users and refreshes the meetings; the room itself is kept, and goes
// only through setConferenceViewController.
void ContactsViewController::conferenceIsFinish() {
    if (contactsList_) {
        contactsList_->clearInConferenceUserList();
    }
    if (meetingsList_) {
        meetingsList_->reloadData();
    }
}

// The results of the conference requests, by type.

void ContactsViewController::showConferenceError(const char* titleKey) {
    // Only the title varies with the key; the message below it is the same for every caller.
    displayForTitle(localized(titleKey), localized("error_message_conference_key"));
}

// The accept can succeed after the user has closed the room, so the conference goes to the room
// only if that is still the one opened for it; otherwise it is left again.
void ContactsViewController::acceptSucceeded(const std::shared_ptr<Conference>& conference) {
    const auto room = acceptingRoom_.lock();
    acceptingRoom_.reset();
    // The test for a null room matters: with the old room destroyed and no new one, both sides are
    // null and would compare equal.
    if (room && room == conferenceViewController_) {
        giveConferenceToRoom(conference);
    } else if (conference) {
        // The room opened for it was closed meanwhile: no window would show the call.
        conference->leave(weakAs<KTAsyncRequestDelegate>());
    }
    hidePopup();
}

// Two cases: a room that still holds an earlier conference leaves it, while a room opened empty
// for this accept is just closed by the shell.
void ContactsViewController::acceptFailed() {
    acceptingRoom_.reset();
    // The local copy keeps the room alive until the end of the block, even if leaving or closing
    // clears conferenceViewController_ on the way.
    if (const auto room = conferenceViewController_) {
        if (room->conference()) {
            // Its media were left for the accepted one: the room's leave closes it.
            room->leaveConferenceAction();
        } else if (auto shell = navigation()) {
            shell->closeConference();
        }
    }
    hidePopup();
}

// Ties each request type to what happens on its success and failure. The requests above are sent
// with this object as delegate, so their answers end here.
void ContactsViewController::registerConferenceResultHandlers() {
    using Started = std::shared_ptr<ConferenceResult>;
    // Shared by the three ways of creating a conference. The window opens before the conference is
    // handed over, because giveConferenceToRoom does nothing without a room.
    auto startedConference = [this](const Started& started) {
        hidePopup();
        openConferenceWindow();
        giveConferenceToRoom(started->conference);
        if (conferencesList_) {
            conferencesList_->updateActivityToOnAir();
        }
    };
    auto startFailed = [this](const platform::Error&) {
        showConferenceError("error_conference_key");
    };
    onRequestSuccess<CreateConferenceRequest, ConferenceResult>(startedConference);
    onRequestFailure<CreateConferenceRequest>(startFailed);
    onRequestSuccess<CreateMeetNowRequest, ConferenceResult>(startedConference);
    onRequestFailure<CreateMeetNowRequest>(startFailed);
    onRequestSuccess<CreateConferenceFromMeetRequest, ConferenceResult>(startedConference);
    onRequestFailure<CreateConferenceFromMeetRequest>(startFailed);

    onRequestSuccess<CreateDemoConferenceRequest, ConferenceResult>([this](const Started& demo) {
        openConferenceWindow();
        giveConferenceToRoom(demo->conference);
        hidePopup();
    });
    // A failed demonstration only takes the waiting popup down; no error is shown.
    onRequestFailure<CreateDemoConferenceRequest>([this](const platform::Error&) { hidePopup(); });

    onRequestSuccess<SwitchToConferenceRequest, ConferenceResult>([this](const Started& switched) {
        openConferenceWindow();
        giveConferenceToRoom(switched->conference);
        hidePopup();
        if (meetingsList_) {
            meetingsList_->reloadData();
        }
    });
    // The meetings list is reloaded after a failure too, not just after a successful switch.
    onRequestFailure<SwitchToConferenceRequest>([this](const platform::Error&) {
        showConferenceError("error_occured_title_key");
        if (meetingsList_) {
            meetingsList_->reloadData();
        }
    });

    onRequestSuccess<AcceptInvitationRequest, ConferenceResult>(
        [this](const Started& accepted) { acceptSucceeded(accepted->conference); });
    onRequestFailure<AcceptInvitationRequest>([this](const platform::Error&) { acceptFailed(); });
    // A decline has nothing more to do once answered, so a failure is treated like a success and
    // the user is not told.
    onRequestSuccess<DeclineInvitationRequest>([this] { hidePopup(); });
    onRequestFailure<DeclineInvitationRequest>([this](const platform::Error&) { hidePopup(); });
    onRequestSuccess<LaterInvitationRequest>([this] { hidePopup(); });
    onRequestFailure<LaterInvitationRequest>([this](const platform::Error&) { hidePopup(); });

    // The side view is closed because the conference it could be showing is gone, and the
    // conferences list is loaded anew to drop it.
    onRequestSuccess<CancelScheduledConferenceRequest>([this] {
        platform::log::info(kTag, "requestCancelScheduledConferenceDidSucceedWithResult");
        hidePopup();
        if (auto shell = navigation()) {
            shell->closeSideView();
        }
        if (conferencesList_) {
            conferencesList_->loadData();
        }
    });
    onRequestFailure<CancelScheduledConferenceRequest>([this](const platform::Error& error) {
        platform::log::info(
            kTag, "requestCancelScheduledConferenceDidFailWithError:" + error.description);
        // Not cancelled: the details stay open, and the user hears why.
        handleError(error);
    });
}
