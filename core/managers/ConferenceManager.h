#pragma once

#include "Media/sdp/SdpCandidate.h"
#include "Media/sdp/SdpDescription.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/TimerServicing.h"
#include "core/managers/BaseManager.h"
#include "core/managers/ConferenceManagerDelegate.h"
#include "core/managers/ConferenceManaging.h"
#include "core/model/Invitation.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ConferenceRepository.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/runloop/SerialQueue.h"
#include "pushes/PushUp.om.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Applies the servers' pushes about the conferences the client holds: invitations
// (told to its observers), participants invited, changing status, switching
// devices, their offers and answers, the server's requests for an offer or a send
// quality, quality changes and the end of a conference. It remembers a conference
// whose media connection failed and reports a network error on it once the user is
// logged in again, and empties the conference repository at log-out.
//
// Signalling: answering a participant's offer, and making an offer the server asks
// for, wait for the media engine (up to two time-outs) and then for the server's
// acknowledgement. That work never runs on the main thread: the push handler hands
// it, with its request, to the manager's serial signalling queue. While a
// conference has work there, each later push of that conference is queued behind
// it too, and applied, on the main thread, only once the work before it is done:
// the pushes of one conference take effect in the order they came. Model changes
// go to the main thread as the conference makes them.
//
// The screens register here as its delegates (ConferenceManaging).
class ConferenceManager final : public ManagerWithDelegates<ConferenceManagerDelegate>,
                                public ConferenceManaging {
  public:
    static void declareInjections(platform::di::Injections<ConferenceManager>& in) {
        in.inherit<BaseManager>();
        in.property("conferenceRepository", &ConferenceManager::conferenceRepository);
        in.property("executor", &ConferenceManager::executor);
        in.property("serverClock", &ConferenceManager::serverClock);
        in.factory("invitationFactory", &ConferenceManager::invitationFactory);
        in.factory("shortProfileFactory", &ConferenceManager::shortProfileFactory);
    }

    ConferenceManager();
    ~ConferenceManager() override;

    // The base's set-up; and the signalling queue ends before the container goes,
    // since its work runs requests through the container's handlers.
    void awakeFromContainer(platform::di::Container& container);

    void addDelegate(const std::weak_ptr<ConferenceManagerDelegate>& delegate) override;
    void removeDelegate(const ConferenceManagerDelegate* delegate) override;

    std::vector<std::string> followedEventTypes() const override;
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    void handleOMInvitationReceivedPushUp(const OMInvitationReceivedPushUp& push);
    void handleOMUserInvitedPushUp(const OMUserInvitedPushUp& push);
    void handleOMUserStatusUpdatedPushUp(const OMUserStatusUpdatedPushUp& push);
    void handleOMUserSwitchedPushUp(const OMUserSwitchedPushUp& push);
    void handleOMOwnUserSwitchedPushUp(const OMOwnUserSwitchedPushUp& push);
    void handleOMDemoConferenceAnswerCreatedPushUp(const OMDemoConferenceAnswerCreatedPushUp& push);
    void handleOMDemoUserStatusUpdatedPushUp(const OMDemoUserStatusUpdatedPushUp& push);
    void handleOMConferenceAnswerCreatedPushUp(const OMConferenceAnswerCreatedPushUp& push);
    void handleOMConferenceOfferCreatedPushUp(const OMConferenceOfferCreatedPushUp& push);
    void handleOMConferenceOfferRequestedPushUp(const OMConferenceOfferRequestedPushUp& push);
    void handleOMConferenceCodecQualityRequestedPushUp(
        const OMConferenceCodecQualityRequestedPushUp& push);
    void handleOMConferenceUserQualityChangedPushUp(
        const OMConferenceUserQualityChangedPushUp& push);
    void handleOMConferenceDestroyedPushUp(const OMConferenceDestroyedPushUp& push);

    static std::int32_t networkQualityWithProtocolQuality(std::int32_t quality);
    static std::vector<SdpCandidate> candidatesListFromProtocolCandidates(
        const google::protobuf::RepeatedPtrField<OMConferenceSessionCandidate>& candidates);
    static SdpCandidate candidateWithProtocolCandidate(
        const OMConferenceSessionCandidate& candidate);
    static SdpDescription descriptionWithProtocolDescription(
        const OMConferenceSessionDescription& description);

    // The conference whose network error is still to be raised; none when none is.
    // Main thread.
    const std::optional<std::string>& confIdToRejoin() const { return confIdToRejoin_; }

    std::shared_ptr<ConferenceRepository> conferenceRepository;
    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<TimerServicing> serverClock;
    platform::di::Factory<Invitation> invitationFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;

  protected:
    void declarePushHandlers() override;

  private:
    // Runs `apply` on the main thread in the conference's push order: now, unless
    // the conference has signalling work queued, else behind it.
    void applyInOrder(const std::string& conferenceKey, std::function<void()> apply);
    // Queues `work` on the signalling queue; the conference's later pushes wait for it.
    void signal(const std::string& conferenceKey, std::function<void()> work);
    void queue(const std::string& conferenceKey, std::function<void()> work,
               std::function<void()> apply);
    std::shared_ptr<Conference> conferenceOf(const std::string& wireId,
                                             std::string_view missingLog) const;
    std::shared_ptr<Conference> demoConference(std::string_view missingLog) const;
    void applyAnswer(
        const std::shared_ptr<Conference>& conference, const OMConferenceSessionDescription& answer,
        const google::protobuf::RepeatedPtrField<OMConferenceSessionCandidate>& candidates,
        const std::string& userWireId, std::int32_t quality);

    // Main thread: the signalling jobs queued per conference key, and the
    // conference to raise the network error on.
    std::map<std::string, int> pendingSignalling_;
    std::optional<std::string> confIdToRejoin_;
    std::unique_ptr<platform::SerialQueue> signallingQueue_;
};
