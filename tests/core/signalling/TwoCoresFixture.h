#pragma once

// The fixture of the conference scenarios between two users: two client cores,
// alice's (the fixture's own) and bob's, each logged in through its connection
// controller against one stand-in, both run by the fixture's main queue. A derived
// fixture gives each core the media of its conferences (giveMedia), and may choose
// the stand-in's media and bob's clock, before SetUp.

#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/TimerServicing.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/managers/ActivityManager.h"
#include "core/managers/ConferenceManager.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ConferenceUser.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/core/support/RecordingRequestDelegate.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

class TwoCoresFixture : public CoreFixture {
  protected:
    static constexpr int kJoinKind = 13001;
    static constexpr int kLeaveKind = 13002;
    static constexpr int kOffersKind = 13040;
    static constexpr int kAnswerKind = 13041;

    struct Client {
        platform::di::Container* core = nullptr;
        const char* userId = nullptr;
        std::shared_ptr<RecordingRequestDelegate> delegate =
            std::make_shared<RecordingRequestDelegate>();

        template <typename T>
        std::shared_ptr<T> object() {
            return core->object<T>();
        }
        std::shared_ptr<Conference> conference(const std::string& id) {
            return object<ConferenceRepository>()->conferenceWithId(id);
        }
        std::shared_ptr<ActiveConferenceActivity> activity(const std::string& id) {
            return object<ConferenceActivityRepository>()->activeActivityWithId(id);
        }
        KTGUID id() const { return *KTGUID::guidRef(userId); }
        std::string wireId() const { return KTGUID::dataWithGUID(id()); }
    };

    // Registers in `client`'s core, before it is wired, what makes its conferences'
    // media.
    virtual void giveMedia(Client& client) = 0;

    void SetUp() override {
        alice.core = &container();
        alice.userId = kAliceId;
        bob.core = &bobCore_;
        bob.userId = kBobId;
        giveMedia(alice);
        giveMedia(bob);
        CoreFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        wireCore(bobCore_, bobServerClock);
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
        ASSERT_TRUE(logInCore(bobCore_, kBobLogin, kBobPassword, &error)) << error.description;
        for (Client* client : {&alice, &bob}) {
            client->object<PushAggregator>();
            // Loaded and empty: the scenarios start from no history.
            client->object<ConferenceActivityRepository>()->populateWithObjects({});
        }
    }

    void TearDown() override {
        bobCore_.object<SessionStore>()->endSession();
        CoreFixture::TearDown();
    }

    // Whether the guests of a conference the owner creates join it as pending
    // participants, as the meet-now start does, or only once they come on the air.
    enum class Guests { OnTheAirOnly, Pending };

    // A conference that `owner` creates on its main session with `guests`, filed in
    // the owner's repository with an active activity of its own.
    std::shared_ptr<Conference> createConference(Client& owner,
                                                 const std::vector<const char*>& guests,
                                                 Guests held = Guests::OnTheAirOnly) {
        std::vector<std::string> guestIds;
        for (const char* guest : guests) {
            guestIds.push_back(KTGUID::dataWithGUID(*KTGUID::guidRef(guest)));
        }
        platform::Error error;
        auto session = owner.object<SessionStore>()->openSession(&error);
        EXPECT_TRUE(session) << error.description;
        if (!session) {
            return nullptr;
        }
        auto created =
            session->request(*RequestBuilder::meetNowWithGuestsWithIds(guestIds, {}, "", ""),
                             OMResponseRoot::conferenceCreatedResponse(), &error);
        EXPECT_TRUE(created) << error.description;
        if (!created) {
            return nullptr;
        }
        auto conference = Conference::conferenceFromCreatedConferenceProtocol(
            *created, owner.object<Conference>());
        if (held == Guests::Pending) {
            auto clock = owner.object<TimerServicing>();
            for (const auto& invitation : created->invitations()) {
                auto profile = ShortProfile::shortProfileFromProtocolShortProfile(
                    invitation.user(), owner.object<ShortProfile>());
                const std::int64_t countDown =
                    invitation.has_countdown_timestamp()
                        ? clock->add(static_cast<double>(invitation.countdown_timestamp()))
                        : 0;
                conference->addPendingUser(profile, countDown, true);
            }
        }
        owner.object<ConferenceRepository>()->addObject(conference);
        auto activity = ActiveConferenceActivity::activeConferenceFromConference(
            *conference, owner.object<ActiveConferenceActivity>());
        owner.object<ConferenceActivityRepository>()->addObject(activity);
        return conference;
    }

    // Runs `request` on a new executor of `client`'s core, answered to its delegate.
    template <typename Request>
    void dispatch(Client& client, std::shared_ptr<Request> request) {
        executors_.push_back(client.object<RequestExecutor>());
        executors_.back()->dispatchBaseAsync(std::move(request), client.delegate);
    }
    bool answered(Client& client, std::size_t count,
                  std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        return runUntil([&] { return client.delegate->count() >= count; }, patience);
    }

    static std::string idOf(Conference& conference) { return conference.confId()->string(); }
    static std::string wireIdOf(Conference& conference) {
        return KTGUID::dataWithGUID(*conference.confId());
    }
    static std::int32_t statusOf(Conference& conference, const Client& user) {
        auto participant = conference.userWithId(user.id());
        return participant ? participant->status() : -100;
    }
    bool anyAudioStarted(Client& client) {
        for (const auto& object : client.object<ConferenceRepository>()->getAllObjects()) {
            auto conference = std::dynamic_pointer_cast<Conference>(object);
            if (conference && conference->audioSession()->isStarted()) {
                return true;
            }
        }
        return false;
    }

    Client alice;
    Client bob;
    // Bob's server clock, as the fixture binds alice's; none: bob's core keeps the
    // time service of its own, set by its log-in.
    std::shared_ptr<FixedServerClock> bobServerClock = std::make_shared<FixedServerClock>();

  private:
    platform::di::Container bobCore_;
    std::vector<std::shared_ptr<RequestExecutor>> executors_;
};

}  // namespace ombrel::testing
