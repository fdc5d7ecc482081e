/*
 * Turns the conference requests of the protocol into calls that tests can chain. `create` goes
 * over a logged-in connection and yields the id, token and port of a conference; `join` and
 * `leave` then go over a separate connection to that port. A guest's token is not the creator's:
 * `invitedTo` reads it from the push that the guest's logged-in connection receives.
 */
#pragma once

#include "tests/server/ServerFixture.h"

#include <functional>

namespace ombrel::testing {

// A server fixture that creates conferences and joins and leaves them.
class ConferenceFixture : public ServerFixture {
  protected:
    // What a client needs to reach a conference. Port 0 means that nothing usable came back, so
    // tests check it before they connect.
    struct Created {
        std::string id;
        std::string token;
        std::uint16_t port = 0;
    };

    Created create(TestClient& owner, const std::string& guest) {
        auto response = owner.request([&](OMRequest& r) {
            r.MutableExtension(OMRequestRoot::create_meet_now_conference_request)
                ->add_guest_ids(guest);
        });
        EXPECT_TRUE(response &&
                    response->HasExtension(OMResponseRoot::conference_created_response));
        const auto& created = response->GetExtension(OMResponseRoot::conference_created_response);
        EXPECT_EQ(created.conference_manager_host(), "127.0.0.1");
        return {created.conference_id(), created.security_token(),
                static_cast<std::uint16_t>(created.conference_manager_port())};
    }

    // The conference as `guest` was invited to it: with the guest's own token.
    static Created invitedTo(TestClient& guest) {
        auto invitation = guest.waitForPush(OMPushUpRoot::kInvitationReceivedPushUpFieldNumber);
        EXPECT_TRUE(invitation);
        // An ASSERT macro cannot leave a function that returns a value, so a missing invitation is
        // recorded above and an empty `Created` goes back.
        if (!invitation) {
            return {};
        }
        const auto& invited = invitation->GetExtension(OMPushUpRoot::invitation_received_push_up);
        return {invited.conference_id(), invited.security_token(),
                static_cast<std::uint16_t>(invited.conference_manager_port())};
    }

    // `fillOffer`, when given, adds the master connection's offer to the join.
    static std::optional<OMResponse> join(
        TestClient& client, const Created& conference, const std::string& userId,
        const std::string& token,
        const std::function<void(OMJoinConferenceRequest::Offer&)>& fillOffer = {}) {
        return client.request([&](OMRequest& r) {
            auto* join = r.MutableExtension(OMRequestRoot::join_conference_request);
            join->set_conference_id(conference.id);
            join->set_security_token(token);
            join->set_user_id(userId);
            join->set_device_type(OM_DEVICE_TYPE_MAC);
            // `mutable_offer()` creates the offer even if nothing is written to it, so it is
            // touched only when there is something to fill in; otherwise the join would carry an
            // empty offer.
            if (fillOffer) {
                fillOffer(*join->mutable_offer());
            }
        });
    }

    static std::optional<OMResponse> leave(TestClient& client, const Created& conference,
                                           const std::string& userId) {
        return client.request([&](OMRequest& r) {
            auto* leave = r.MutableExtension(OMRequestRoot::leave_conference_request);
            leave->set_conference_id(conference.id);
            // `join` takes the token as an argument, but here it comes from `conference`: a guest
            // passes the `Created` that holds their own token.
            leave->set_security_token(conference.token);
            leave->set_user_id(userId);
        });
    }
};

}  // namespace ombrel::testing
