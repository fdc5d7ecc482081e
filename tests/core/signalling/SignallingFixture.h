#pragma once

// The fixture of the signalling scenarios: two client cores, alice's (the fixture's
// own) and bob's, each logged in through its connection controller, against one
// stand-in whose conferences answer master offers at once (CannedServerMedia). Each
// core's audio sessions run over scripted media, whose offers and answers carry an
// SSRC and a candidate. Both cores share the fixture's main queue.

#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/managers/ActivityManager.h"
#include "core/managers/ConferenceManager.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ConferenceMediaFactory.h"
#include "core/model/ConferenceUser.h"
#include "core/repositories/ConferenceActivityRepository.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "tests/core/signalling/CannedServerMedia.h"
#include "tests/core/signalling/ScriptedConferenceMedia.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/core/support/RecordingRequestDelegate.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

class SignallingFixture : public CoreFixture {
  protected:
    static constexpr int kJoinKind = 13001;
    static constexpr int kLeaveKind = 13002;
    static constexpr int kOffersKind = 13040;
    static constexpr int kAnswerKind = 13041;

    struct Client {
        platform::di::Container* core = nullptr;
        const char* userId = nullptr;
        std::shared_ptr<MediaScript> media = std::make_shared<MediaScript>();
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
    };

    void SetUp() override {
        serverMedia = canned;
        alice.core = &container();
        alice.userId = kAliceId;
        bob.core = &bobCore_;
        bob.userId = kBobId;
        container().registerInstance<ConferenceMediaFactory>(
            std::make_shared<ScriptedMediaFactory>(alice.media));
        bobCore_.registerInstance<ConferenceMediaFactory>(
            std::make_shared<ScriptedMediaFactory>(bob.media));
        CoreFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        wireCore(bobCore_, std::make_shared<FixedServerClock>());
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
        ASSERT_TRUE(logInCore(bobCore_, kBobLogin, kBobPassword, &error)) << error.description;
        for (Client* client : {&alice, &bob}) {
            client->object<PushAggregator>();
            // Loaded and empty: the signalling scenarios start from no history.
            client->object<ConferenceActivityRepository>()->populateWithObjects({});
        }
    }

    void TearDown() override {
        bobCore_.object<SessionStore>()->endSession();
        CoreFixture::TearDown();
    }

    // A conference that `owner` creates on its main session with `guests`, filed in
    // the owner's repository with an active activity of its own.
    std::shared_ptr<Conference> createConference(Client& owner,
                                                 const std::vector<const char*>& guests) {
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
    bool answered(Client& client, std::size_t count) {
        return runUntil([&] { return client.delegate->count() >= count; });
    }

    static std::string idOf(Conference& conference) { return conference.confId()->string(); }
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

    std::shared_ptr<CannedServerMedia> canned = std::make_shared<CannedServerMedia>();
    Client alice;
    Client bob;

  private:
    platform::di::Container bobCore_;
    std::vector<std::shared_ptr<RequestExecutor>> executors_;
};

}  // namespace ombrel::testing
