#pragma once

// The signalling fixture with what the start scenarios use: the invitations each
// core's conference manager hands its screens, alice's unread counters, and the
// conference alice meets bob in and bob accepts.

#include "core/managers/BadgeManager.h"
#include "core/managers/ConferenceManager.h"
#include "core/model/Badge.h"
#include "core/repositories/BadgeRepository.h"
#include "core/services/BadgeService.h"
#include "core/services/ConferenceService.h"
#include "tests/core/signalling/InvitationRecorder.h"
#include "tests/core/signalling/SignallingFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

class StartFixture : public SignallingFixture {
  protected:
    static constexpr int kCreateMeetingKind = OMRequestRoot::kCreateMeetingRequestFieldNumber;
    static constexpr int kCreateKind = OMRequestRoot::kCreateConferenceRequestFieldNumber;
    static constexpr int kInviteKind = OMRequestRoot::kInviteUserRequestFieldNumber;

    void SetUp() override {
        // Alice's core keeps the server's clock as the log-in measured it, so that the
        // guests she invites ring from the server's countdown.
        bindFixedServerClock = false;
        SignallingFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        for (Client* client : {&alice, &bob}) {
            client->object<ConferenceManager>()->addDelegate(invitationsOf(*client));
        }
    }

    std::shared_ptr<InvitationRecorder> invitationsOf(const Client& client) {
        return &client == &alice ? aliceInvitations : bobInvitations;
    }

    // The invitation to `conferenceId` that `client` received, once it has.
    std::shared_ptr<Invitation> invitationTo(Client& client, const std::string& conferenceId) {
        std::shared_ptr<Invitation> found;
        runUntil([&] {
            found = invitationsOf(client)->to(conferenceId);
            return found != nullptr;
        });
        return found;
    }

    // Alice's counters, loaded from the server.
    void loadAliceBadges() {
        auto waiting = std::make_shared<RecordingRequestDelegate>();
        if (!alice.object<BadgeService>()->loadBadgesWithDelegate(waiting)) {
            ASSERT_TRUE(runUntil([&] { return waiting->count() == 1; }));
        }
    }
    std::int32_t aliceLiveBadge() {
        auto badge = alice.object<BadgeRepository>()->badgeOfType(Badge::kLiveConference);
        return badge ? badge->value() : -1;
    }

    // Alice meets bob now through her conference service; her conference once she is
    // on the air in it.
    std::shared_ptr<Conference> aliceMeetsBobNow() {
        const std::size_t told = alice.delegate->count();
        alice.object<ConferenceService>()->meetNowWithGuestIds({kBobId}, {}, "", alice.delegate);
        if (!answered(alice, told + 1) || !alice.delegate->last().succeeded()) {
            ADD_FAILURE() << "alice's meet-now failed";
            return nullptr;
        }
        auto result = alice.delegate->last().resultAs<ConferenceResult>();
        return result ? result->conference : nullptr;
    }

    // Bob accepts his invitation to alice's conference; his conference once he and
    // alice each see the other on the air.
    std::shared_ptr<Conference> bobAccepts(Conference& conference) {
        auto invitation = invitationTo(bob, idOf(conference));
        if (!invitation) {
            ADD_FAILURE() << "bob got no invitation";
            return nullptr;
        }
        const std::size_t told = bob.delegate->count();
        invitation->accept(bob.delegate);
        if (!answered(bob, told + 1) || !bob.delegate->last().succeeded()) {
            ADD_FAILURE() << "bob's accept failed";
            return nullptr;
        }
        auto bobs = bob.conference(idOf(conference));
        if (!bobs || !runUntil([&] {
                return statusOf(conference, bob) == ConferenceUserStatus::kOnAir &&
                       statusOf(*bobs, alice) == ConferenceUserStatus::kOnAir;
            })) {
            ADD_FAILURE() << "alice and bob do not see each other on the air";
            return nullptr;
        }
        return bobs;
    }

    // The id of the conference the stand-in was last asked to join.
    std::string lastJoinedId() {
        const auto joins = server().journal().entriesOfKind(kJoinKind);
        if (joins.empty()) {
            return std::string();
        }
        const auto& join =
            joins.back().request.GetExtension(OMRequestRoot::join_conference_request);
        return KTGUID::guidWithData(join.conference_id())->string();
    }

    bool masterConnected(const Client& client, const Conference& conference) {
        return server().masterConnectionState(KTGUID::dataWithGUID(*conference.confId()),
                                              KTGUID::dataWithGUID(client.id())) ==
               ombrel::server::MasterConnectionState::Connected;
    }

    std::shared_ptr<InvitationRecorder> aliceInvitations = std::make_shared<InvitationRecorder>();
    std::shared_ptr<InvitationRecorder> bobInvitations = std::make_shared<InvitationRecorder>();
};

}  // namespace ombrel::testing
