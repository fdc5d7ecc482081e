/*
 * Applies the server's conference pushes to the conferences in conferenceRepository and sends back
 * the answers and offers they call for. Work that waits for the engine goes through signal() to a
 * serial queue, while quick changes go through applyInOrder(), which runs them at once unless
 * their conference has signalling pending. pendingSignalling_ counts the unfinished jobs of each
 * conference, so its changes take effect in the order the pushes came. Bus events are handled
 * apart from this: a conference lost through a media error is remembered and told of it at the
 * next log-in, and a log-out empties the repository.
 */
#include "core/managers/ConferenceManager.h"

#include "core/connection/events/AuthenticatedMonitorEvent.h"
#include "core/connection/events/AutoLogoutMonitorEvent.h"
#include "core/connection/events/ConferenceJoinedMonitorEvent.h"
#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/connection/events/MediaConnectionClosedMonitorEvent.h"
#include "core/connection/events/UserLogoutMonitorEvent.h"
#include "core/model/Conference.h"
#include "core/model/ConferenceUser.h"
#include "core/model/DemoConference.h"
#include "core/model/Invitation.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ConferenceRequests.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"

#include <chrono>
#include <utility>

namespace {

constexpr std::string_view kTag = "ConferenceManager";
// Thread names hold 15 characters.
constexpr const char* kSignallingQueueName = "Signalling";

// The conference's key in the repository, which orders its pushes.
std::string keyOf(Conference& conference) {
    KTIdentifierValue identifier = conference.identifier();
    // The identifier is a variant. One that holds no string gives an empty key, and conferences
    // with an empty key would share a single order.
    const auto* text = std::get_if<std::string>(&identifier);
    return text ? *text : std::string();
}

}  // namespace

ConferenceManager::ConferenceManager()
    : signallingQueue_(std::make_unique<platform::SerialQueue>(kSignallingQueueName)) {}

ConferenceManager::~ConferenceManager() {
    // Jobs that have not started are dropped. The container's shutdown step may have stopped the
    // queue already, so stopping has to bear being called twice.
    signallingQueue_->stop(platform::SerialQueue::PendingJobs::Drop);
}

void ConferenceManager::awakeFromContainer(platform::di::Container& container) {
    BaseManager::awakeFromContainer();
    std::weak_ptr<BaseManager> weak = weak_from_this();
    // The step holds the manager weakly, so registering it with the container does not prolong the
    // manager's life.
    container.addShutdownStep([weak] {
        if (auto self = std::static_pointer_cast<ConferenceManager>(weak.lock())) {
            self->signallingQueue_->stop(platform::SerialQueue::PendingJobs::Drop);
        }
    });
}

void ConferenceManager::addDelegate(const std::weak_ptr<ConferenceManagerDelegate>& delegate) {
    // The call has to be qualified: the plain name would find this same override and recurse
    // without end.
    ManagerWithDelegates::addDelegate(delegate);
}

void ConferenceManager::removeDelegate(const ConferenceManagerDelegate* delegate) {
    ManagerWithDelegates::removeDelegate(delegate);
}

void ConferenceManager::declarePushHandlers() {
    handles(&ConferenceManager::handleOMInvitationReceivedPushUp);
    handles(&ConferenceManager::handleOMUserInvitedPushUp);
    handles(&ConferenceManager::handleOMUserStatusUpdatedPushUp);
    handles(&ConferenceManager::handleOMUserSwitchedPushUp);
    handles(&ConferenceManager::handleOMOwnUserSwitchedPushUp);
    handles(&ConferenceManager::handleOMDemoConferenceAnswerCreatedPushUp);
    handles(&ConferenceManager::handleOMDemoUserStatusUpdatedPushUp);
    handles(&ConferenceManager::handleOMConferenceAnswerCreatedPushUp);
    handles(&ConferenceManager::handleOMConferenceOfferCreatedPushUp);
    handles(&ConferenceManager::handleOMConferenceOfferRequestedPushUp);
    handles(&ConferenceManager::handleOMConferenceCodecQualityRequestedPushUp);
    handles(&ConferenceManager::handleOMConferenceUserQualityChangedPushUp);
    handles(&ConferenceManager::handleOMConferenceDestroyedPushUp);
}

std::vector<std::string> ConferenceManager::followedEventTypes() const {
    std::vector<std::string> types = BaseManager::followedEventTypes();
    types.emplace_back(ConnectionClosedMonitorEvent::classEventType());
    types.emplace_back(MediaConnectionClosedMonitorEvent::classEventType());
    types.emplace_back(AuthenticatedMonitorEvent::classEventType());
    types.emplace_back(AutoLogoutMonitorEvent::classEventType());
    types.emplace_back(UserLogoutMonitorEvent::classEventType());
    types.emplace_back(ConferenceJoinedMonitorEvent::classEventType());
    return types;
}

void ConferenceManager::eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) {
    BaseManager::eventBus(bus, event);
    const std::string type(event->eventType());
    if (auto closed = std::dynamic_pointer_cast<const MediaConnectionClosedMonitorEvent>(event)) {
        // Only a close with an error marks a conference for the next log-in. An ordinary close
        // leaves an earlier mark as it is, and a second failure replaces it.
        if (closed->error) {
            confIdToRejoin_ = closed->conferenceId;
        }
    } else if (type == AuthenticatedMonitorEvent::classEventType()) {
        if (!confIdToRejoin_) {
            return;
        }
        // Raised once: a later log-in must not throw the user out of a conference
        // joined since.
        const std::string conferenceId = *std::exchange(confIdToRejoin_, std::nullopt);
        // The conference may have left the repository between the loss and the log-in. The mark is
        // already cleared by then, so a miss is logged and not tried again.
        if (auto conference = conferenceRepository->conferenceWithId(conferenceId)) {
            conference->raiseNetworkError();
        } else {
            platform::log::info(kTag, "Conference not found for " + conferenceId);
        }
    } else if (auto joined = std::dynamic_pointer_cast<const ConferenceJoinedMonitorEvent>(event)) {
        // Joining the marked conference again removes the mark, so the next log-in does not raise
        // a network error on a conference that is working. Joining a different one leaves the mark
        // in place.
        if (joined->conference && joined->conference->confId() && confIdToRejoin_ &&
            *confIdToRejoin_ == joined->conference->confId()->string()) {
            confIdToRejoin_.reset();
        }
    } else if (type == AutoLogoutMonitorEvent::classEventType() ||
               type == UserLogoutMonitorEvent::classEventType()) {
        conferenceRepository->flush();
    }
}

std::int32_t ConferenceManager::networkQualityWithProtocolQuality(std::int32_t quality) {
    // Caps at 5 and passes lower values through unchanged: 7 becomes 5, 3 stays 3, and there is no
    // lower bound.
    return quality > 5 ? 5 : quality;
}

std::vector<SdpCandidate> ConferenceManager::candidatesListFromProtocolCandidates(
    const google::protobuf::RepeatedPtrField<OMConferenceSessionCandidate>& candidates) {
    std::vector<SdpCandidate> list;
    list.reserve(static_cast<std::size_t>(candidates.size()));
    for (const auto& candidate : candidates) {
        list.push_back(candidateWithProtocolCandidate(candidate));
    }
    return list;
}

SdpCandidate ConferenceManager::candidateWithProtocolCandidate(
    const OMConferenceSessionCandidate& candidate) {
    return SdpCandidate(candidate.sdp_mid(), candidate.sdp_mline_index(), candidate.sdp());
}

SdpDescription ConferenceManager::descriptionWithProtocolDescription(
    const OMConferenceSessionDescription& description) {
    return SdpDescription(description.type(), description.sdp());
}

std::shared_ptr<Conference> ConferenceManager::conferenceOf(const std::string& wireId,
                                                            std::string_view missingLog) const {
    // The lookup uses the GUID's own text, not the wire string. An id that cannot be read is
    // treated like an unknown conference: the caller's message is logged and null comes back, so
    // callers test the result before using it.
    OptionalGuid id = guidFromWire(wireId);
    std::shared_ptr<Conference> conference =
        id ? conferenceRepository->conferenceWithId(id->string()) : nullptr;
    if (!conference) {
        platform::log::info(kTag, std::string(missingLog));
    }
    return conference;
}

std::shared_ptr<Conference> ConferenceManager::demoConference(std::string_view missingLog) const {
    // The demo conference is kept under one fixed identifier, so the demo pushes are matched
    // without a conference id of their own.
    auto conference =
        conferenceRepository->conferenceWithId(DemoConference::demoConferenceIdentifier());
    if (!conference) {
        platform::log::info(kTag, std::string(missingLog));
    }
    return conference;
}

// Signalling order ------------------------------------------------------------

void ConferenceManager::applyInOrder(const std::string& conferenceKey,
                                     std::function<void()> apply) {
    // With nothing pending the change runs before this returns. Otherwise it is queued as a job
    // without work: if an offer is still being answered, a status push that follows it raises the
    // count from 1 to 2 and is applied after the offer's job has finished.
    if (pendingSignalling_.count(conferenceKey) == 0) {
        apply();
        return;
    }
    queue(conferenceKey, {}, std::move(apply));
}

void ConferenceManager::signal(const std::string& conferenceKey, std::function<void()> work) {
    // Queued even when nothing is pending, because the work may block on the engine and must not
    // hold up the main thread.
    queue(conferenceKey, std::move(work), {});
}

void ConferenceManager::queue(const std::string& conferenceKey, std::function<void()> work,
                              std::function<void()> apply) {
    // Counted before the job is handed over, so a push handled while the job waits or runs already
    // finds the conference pending. A new key starts from 0.
    ++pendingSignalling_[conferenceKey];
    std::weak_ptr<BaseManager> weak = weak_from_this();
    auto finish = [weak, conferenceKey, apply = std::move(apply)] {
        // Main thread: the job's own changes, posted while it ran, are in by now.
        auto self = std::static_pointer_cast<ConferenceManager>(weak.lock());
        // Some apply steps use the manager through a plain this, so they must not run once it is
        // gone. The lock taken above also keeps it alive until they end.
        if (!self) {
            return;
        }
        // Runs before the count goes down, so a further change to the same conference made from
        // inside it still queues behind.
        if (apply) {
            apply();
        }
        auto pending = self->pendingSignalling_.find(conferenceKey);
        // The entry is erased at zero because applyInOrder tests for the key and not for its
        // value. Going from 2 to 1 keeps the entry, from 1 to 0 removes it; an entry left at 0
        // would send every later change through the queue.
        if (pending != self->pendingSignalling_.end() && --pending->second <= 0) {
            self->pendingSignalling_.erase(pending);
        }
    };
    // One serial queue serves all the conferences, so a long wait for the engine in one delays the
    // signalling of the others. Direct changes to a conference with nothing pending are not held
    // up.
    const bool queued = signallingQueue_->async([work = std::move(work), finish] {
        if (work) {
            work();
        }
        platform::MainQueue::main()->post(finish);
    });
    // A refused job loses its work, but finish still runs, on the calling thread. Otherwise the
    // change would be lost and the conference would stay pending for good.
    if (!queued) {
        finish();
    }
}

// Pushes -------------------------------------------------------------------------

void ConferenceManager::handleOMInvitationReceivedPushUp(const OMInvitationReceivedPushUp& push) {
    auto invitation = Invitation::invitationWithProtocol(push, invitationFactory());
    // Read once, so that all the delegates receive the same time of arrival. The invitation goes
    // to them alone: no conference is looked up or stored here.
    const auto now = std::chrono::system_clock::now();
    notifyDelegates(
        [&](ConferenceManagerDelegate& delegate) { delegate.invitationReceived(invitation, now); });
}

void ConferenceManager::handleOMUserInvitedPushUp(const OMUserInvitedPushUp& push) {
    auto conference =
        conferenceOf(push.conferenceId(), "Conference not found for UserInvited push");
    if (!conference) {
        return;
    }
    // The push is copied because the change may run after this handler has returned, when the
    // original may no longer exist. The shared pointer likewise keeps the conference alive until
    // then.
    applyInOrder(keyOf(*conference), [this, conference, push] {
        for (const auto& invited : push.invitations()) {
            auto profile = ShortProfile::shortProfileFromProtocolShortProfile(
                invited.user(), shortProfileFactory());
            // The countdown is converted by serverClock at the time the change runs. An invitation
            // without a timestamp, or a manager without a clock, gives 0.
            const std::int64_t countDown =
                invited.has_countdown_timestamp() && serverClock
                    ? serverClock->add(static_cast<double>(invited.countdown_timestamp()))
                    : 0;
            conference->addPendingUser(profile, countDown, true);
        }
    });
}

void ConferenceManager::handleOMUserStatusUpdatedPushUp(const OMUserStatusUpdatedPushUp& push) {
    auto conference =
        conferenceOf(push.conferenceId(), "Conference not found for UserStatusUpdated push");
    OptionalGuid user = guidFromWire(push.userId());
    // A missing conference has been logged by the lookup; an unreadable user id is dropped without
    // a message.
    if (!conference || !user) {
        return;
    }
    const std::int32_t status =
        ConferenceUser::conferenceUserStatusFromProtocol(push.user_status());
    applyInOrder(keyOf(*conference), [conference, user, status] {
        conference->updateConferenceUserWithStatus(*user, status);
    });
}

void ConferenceManager::handleOMUserSwitchedPushUp(const OMUserSwitchedPushUp& push) {
    auto conference =
        conferenceOf(push.conferenceId(), "Conference not found for UserSwitched push");
    OptionalGuid user = guidFromWire(push.userId());
    if (!conference || !user) {
        return;
    }
    applyInOrder(keyOf(*conference), [conference, user] { conference->switchUser(*user); });
}

void ConferenceManager::handleOMOwnUserSwitchedPushUp(const OMOwnUserSwitchedPushUp& push) {
    auto conference =
        conferenceOf(push.conferenceId(), "Conference not found for OwnUserSwitched push");
    if (!conference) {
        return;
    }
    applyInOrder(keyOf(*conference), [this, conference] {
        // The switch is raised before the leave request goes out. With disconnectSession false the
        // conference is left here without telling the server, and nothing waits for the outcome.
        conference->raiseSwitch();
        auto leave = std::make_shared<LeaveConferenceRequest>();
        leave->conference = conference;
        leave->disconnectSession = false;
        executor->dispatchOneWayAsync(leave, {});
    });
}

void ConferenceManager::handleOMDemoConferenceAnswerCreatedPushUp(
    const OMDemoConferenceAnswerCreatedPushUp& push) {
    platform::log::info(kTag, "demo conference answer created push up");
    auto conference =
        demoConference("Demo conference not found for DemoConferenceAnswerCreated push");
    if (!conference) {
        return;
    }
    platform::log::info(kTag, "adding user to conference");
    // From here a demo answer takes the same path as an ordinary one; only the way the conference
    // was found differs.
    applyAnswer(conference, push.answer(), push.candidates(), push.userId(),
                networkQualityWithProtocolQuality(push.quality_indicator()));
}

void ConferenceManager::handleOMDemoUserStatusUpdatedPushUp(
    const OMDemoUserStatusUpdatedPushUp& push) {
    auto conference = demoConference("Demo conference not found for DemoUserStatusUpdated push");
    OptionalGuid user = guidFromWire(push.userId());
    if (!conference || !user) {
        return;
    }
    const std::int32_t status =
        ConferenceUser::conferenceUserStatusFromProtocol(push.user_status());
    applyInOrder(keyOf(*conference), [conference, user, status] {
        conference->updateConferenceUserWithStatus(*user, status);
    });
}

void ConferenceManager::handleOMConferenceAnswerCreatedPushUp(
    const OMConferenceAnswerCreatedPushUp& push) {
    auto conference =
        conferenceOf(push.conferenceId(), "Conference not found for ConferenceAnswerCreated push");
    if (!conference) {
        return;
    }
    applyAnswer(conference, push.answer(), push.candidates(), push.userId(),
                networkQualityWithProtocolQuality(push.quality_indicator()));
}

void ConferenceManager::applyAnswer(
    const std::shared_ptr<Conference>& conference, const OMConferenceSessionDescription& answer,
    const google::protobuf::RepeatedPtrField<OMConferenceSessionCandidate>& candidates,
    const std::string& userWireId, std::int32_t quality) {
    // Checked before anything is queued. The description and the candidates are converted as the
    // lambda is built, so it owns its values and does not refer back to the push.
    OptionalGuid user = guidFromWire(userWireId);
    if (!user) {
        return;
    }
    // Handing an answer to the engine does not wait for it: applied on the main
    // thread, behind the conference's signalling.
    applyInOrder(keyOf(*conference), [conference, user, quality,
                                      description = descriptionWithProtocolDescription(answer),
                                      list = candidatesListFromProtocolCandidates(candidates)] {
        conference->setAnswerForParticipant(description, *user, list, quality);
    });
}

void ConferenceManager::handleOMConferenceOfferCreatedPushUp(
    const OMConferenceOfferCreatedPushUp& push) {
    auto conference =
        conferenceOf(push.conferenceId(), "Conference not found for ConferenceOfferCreated push");
    OptionalGuid user = guidFromWire(push.userId());
    if (!conference || !user) {
        return;
    }
    // An offer under the local user's own id has no other participant behind it, so it is not
    // answered.
    if (conference->isCurrentUser(*user)) {
        return;
    }
    // The job runs on the signalling thread and may outlast the manager, so it captures no this
    // and holds the executor weakly.
    std::weak_ptr<RequestExecutor> requests = executor;
    signal(keyOf(*conference),
           [conference, user, requests, offer = descriptionWithProtocolDescription(push.offer()),
            candidates = candidatesListFromProtocolCandidates(push.candidates()),
            deviceType = static_cast<std::int64_t>(push.device_type()),
            quality = networkQualityWithProtocolQuality(push.quality_indicator())] {
               // Waits for the engine; the participant goes on the air on the main thread.
               std::optional<SdpMessage> answer = conference->createAnswerForParticipant(
                   *user, offer, candidates, deviceType, quality);
               // Locked only after the wait for the engine, so an executor that disappeared
               // meanwhile is noticed. Without an answer nothing is sent, but the job still ends
               // normally and the conference's count goes down.
               auto executor = requests.lock();
               if (!answer || !executor) {
                   return;
               }
               auto request = std::make_shared<CreateConferenceAnswerRequest>();
               request->conference = conference;
               request->toUserId = *user;
               request->answer = std::move(*answer);
               // A failed send is neither reported nor repeated. The call is made inside the job,
               // so the next signalling job starts only after it returns.
               platform::Error ignored;
               executor->dispatchOneWay(request, &ignored);
           });
}

void ConferenceManager::handleOMConferenceOfferRequestedPushUp(
    const OMConferenceOfferRequestedPushUp& push) {
    auto conference =
        conferenceOf(push.conferenceId(), "Conference not found for ConferenceOfferRequested push");
    OptionalGuid user = guidFromWire(push.userId());
    if (!conference || !user) {
        return;
    }
    std::weak_ptr<RequestExecutor> requests = executor;
    // The counterpart of the offer handler: here the client makes the offer. The request holds its
    // offers by user id and can carry several, but this push fills in just one.
    signal(keyOf(*conference), [conference, user, requests] {
        std::optional<SdpMessage> offer = conference->createOfferForParticipant(*user);
        auto executor = requests.lock();
        if (!offer || !executor) {
            return;
        }
        auto request = std::make_shared<CreateConferenceOffersRequest>();
        request->conference = conference;
        request->offers.emplace(user->string(), std::move(*offer));
        platform::Error ignored;
        executor->dispatchOneWay(request, &ignored);
    });
}

void ConferenceManager::handleOMConferenceCodecQualityRequestedPushUp(
    const OMConferenceCodecQualityRequestedPushUp& push) {
    auto conference = conferenceOf(push.conferenceId(),
                                   "Conference not found for ConferenceCodecQualityRequested push");
    if (!conference) {
        return;
    }
    const std::int32_t quality = push.quality_indicator();
    applyInOrder(keyOf(*conference),
                 [conference, quality] { conference->changeSendQuality(quality); });
}

void ConferenceManager::handleOMConferenceUserQualityChangedPushUp(
    const OMConferenceUserQualityChangedPushUp& push) {
    auto conference = conferenceOf(push.conferenceId(),
                                   "Conference not found for ConferenceUserQualityChanged push");
    if (!conference) {
        return;
    }
    applyInOrder(keyOf(*conference), [conference, push] {
        // Each entry stands alone: one whose user id cannot be read is skipped and the rest are
        // still applied, each capped at 5.
        for (const auto& indicator : push.quality_indicators()) {
            if (OptionalGuid user = guidFromWire(indicator.user_id())) {
                conference->updateQuality(
                    networkQualityWithProtocolQuality(indicator.quality_indicator()), *user);
            }
        }
    });
}

void ConferenceManager::handleOMConferenceDestroyedPushUp(const OMConferenceDestroyedPushUp& push) {
    auto conference =
        conferenceOf(push.conferenceId(), "Conference not found for ConferenceDestroyed push");
    if (!conference) {
        return;
    }
    // Waits behind pending signalling, so earlier offers are dealt with while the conference is
    // still in the repository. Once it is removed, later pushes for it find nothing and are only
    // logged.
    applyInOrder(keyOf(*conference), [this, conference] {
        // The captured pointer keeps the conference alive after its removal, so its audio session
        // can still be checked and the leave request can still refer to it.
        conferenceRepository->deleteObject(conference);
        // A conference that ends under the user still has its sound on: it is left
        // here without telling the server, so the media stop and the media session
        // ends; the microphone does not run on with nothing left to leave.
        if (conference->audioSession() && conference->audioSession()->isStarted()) {
            auto leave = std::make_shared<LeaveConferenceRequest>();
            leave->conference = conference;
            leave->disconnectSession = false;
            executor->dispatchOneWayAsync(leave, {});
        }
    });
}
