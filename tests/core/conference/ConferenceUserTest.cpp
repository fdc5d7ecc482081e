/*
 * Tests a participant on its own, without a client core: its ringing countdown, its status tables,
 * its reports and its use from several threads. A scoped main queue stands in for the
 * application's, and the tests drain it to let timers' changes and reports through. The countdown
 * tests run against the real clock and choose invitation times just under or over thirty seconds
 * old, so that they end within about a second.
 */
#include "core/handlers/ModelChange.h"
#include "core/model/AudioSession.h"
#include "core/model/ConferenceUser.h"
#include "core/model/UnknownConferenceUser.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "platform/runloop/SerialQueue.h"
#include "tests/core/conference/ConferenceReports.h"
#include "tests/core/conference/RecordingConferenceMedia.h"
#include "toolkit/KTBusinessObjectUpdateDelegate.h"
#include "toolkit/KTCacheConnector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Status = ConferenceUserStatus;
using ombrel::testing::nowMs;
using Reports = ombrel::testing::ConferenceReports;

// All participants of a test report to one shared object, so a test has to clear the names before
// it turns to the next participant.
class ConferenceUserTest : public testing::Test {
  protected:
    // The timers' lines stay off the test's output.
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }

    // The id is set before the delegate is added; the countdown test expects no report of it.
    std::shared_ptr<ConferenceUser> participant() {
        auto user = std::make_shared<ConferenceUser>();
        user->setUserId(KTGUID::random());
        user->addDelegate(reports);
        return user;
    }
    platform::HeadlessMainQueue& main() { return mainQueue.queue(); }

    // Declared before the reports, so it is there when they are made and goes after them.
    platform::ScopedMainQueue mainQueue;
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
};

TEST_F(ConferenceUserTest, TheRingingCountdownEndsThirtySecondsAfterTheInvitation) {
    struct Case {
        const char* name;
        std::int64_t ageMs;  // how old the invitation is; -1: time 0
        bool answersFirst;   // the server reports "on air" before the deadline
        bool rings;
        std::int32_t finalStatus;
    };
    // An invitation of 29 s has one second left and rings; one of 31 s is past its end and gets
    // status 3 at once. Time 0 is treated like the expired one.
    const Case cases[] = {
        {"29 s old", 29000, false, true, Status::kNoResponse},
        {"29 s old, answered in time", 29000, true, true, Status::kOnAir},
        {"31 s old", 31000, false, false, Status::kNoResponse},
        {"time 0", -1, false, false, Status::kNoResponse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = participant();
        const std::int64_t invitedAt = c.ageMs < 0 ? 0 : nowMs() - c.ageMs;
        const auto started = std::chrono::steady_clock::now();
        user->setCountDownTimestamp(invitedAt);
        EXPECT_EQ(user->hasCountDownTimer(), c.rings);
        // The time is kept while the participant rings. An expired invitation leaves 0 behind, the
        // same as none.
        EXPECT_EQ(user->countDownTimestamp(), c.rings ? invitedAt : 0);
        if (!c.rings) {
            EXPECT_EQ(user->status(), c.finalStatus);
            main().drain();
            // An invitation that does not ring reports "status" once. A change through
            // updateStatus or by the timer arrives as "batch" instead.
            EXPECT_EQ(reports->names, std::vector<std::string>{"status"});
            reports->names.clear();
            continue;
        }
        EXPECT_EQ(user->countDownTimer()->threadName(), ConferenceUser::kRingingTimerName);
        EXPECT_EQ(user->status(), Status::kRinging);
        main().drain();
        // Drops whatever the start of the ringing reported, so that the list checked at the end
        // holds the final change alone.
        reports->names.clear();
        if (c.answersFirst) {
            // The timer is still running at this point. It has to find the participant answered
            // and leave status 2 as it is.
            user->updateStatus(Status::kOnAir);
        } else {
            EXPECT_TRUE(main().runUntil([&] { return user->status() != Status::kRinging; }, 5s));
            const auto rang = std::chrono::steady_clock::now() - started;
            // About 1000 ms are expected for the invitation of 29 s. The lower bound catches a
            // timer that ends early; the upper one leaves room for a slow machine.
            EXPECT_GT(rang, 700ms);
            EXPECT_LT(rang, 4s);
        }
        // Well past the deadline: the timer has fired and its post has run.
        const auto deadline =
            std::chrono::system_clock::time_point(std::chrono::milliseconds(invitedAt + 30000));
        // The condition never holds, so this just pumps the queue for the whole time. If the
        // ringing ended 20 ms after the deadline, 280 ms are left; after an early answer it is
        // nearly 1300 ms.
        main().runUntil([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  deadline - std::chrono::system_clock::now()) +
                                                  300ms);
        EXPECT_EQ(user->status(), c.finalStatus);
        EXPECT_EQ(reports->names, std::vector<std::string>{"batch"});
        reports->names.clear();
    }
}

TEST_F(ConferenceUserTest, StatusTextsAndProtocolStatusesComeFromOneTable) {
    struct Case {
        std::int32_t status;
        const char* text;
    };
    // 7 is no known status and falls back to "Ringing", so the text is never empty for it.
    for (Case c : {Case{0, "Ringing"}, Case{1, "Later"}, Case{2, "On air"}, Case{3, "No response"},
                   Case{4, "Left"}, Case{-1, "Declined"}, Case{7, "Ringing"}}) {
        EXPECT_EQ(ConferenceUser::stringStatus(c.status), c.text) << c.status;
    }
    struct Protocol {
        std::int32_t protocol;
        std::int32_t status;
    };
    // The two numberings differ: protocol 1 is status 2, protocol 2 is status 1 and protocol 3 is
    // status -1. Passing a protocol value straight on would swap "Later" and "On air". 5 and -1
    // fall back to 0.
    for (Protocol c : {Protocol{0, 0}, Protocol{1, 2}, Protocol{2, 1}, Protocol{3, -1},
                       Protocol{4, 4}, Protocol{5, 0}, Protocol{-1, 0}}) {
        EXPECT_EQ(ConferenceUser::conferenceUserStatusFromProtocol(c.protocol), c.status)
            << c.protocol;
    }
}

TEST_F(ConferenceUserTest, AParticipantReportsItsChangesOnceAndIsKnownByItsUserId) {
    auto user = participant();
    EXPECT_EQ(user->status(), Status::kRinging);
    EXPECT_EQ(user->userType(), ConferenceUser::kContactUser);
    EXPECT_EQ(user->stringStatus(), "Ringing");
    EXPECT_EQ(user->identifier(), KTIdentifierValue(user->userId().string()));
    main().drain();
    reports->names.clear();

    user->updateSendCodecQuality(0);  // equal: nothing
    user->updateSendCodecQuality(4);
    user->setWhisperStatus(1);
    user->setIsWhispering(true);
    main().drain();
    // Three changes give three reports, as the equal quality adds none. Just the last one is sent
    // under its own name.
    EXPECT_EQ(reports->names, (std::vector<std::string>{"batch", "batch", "isWhispering"}));
    EXPECT_EQ(user->sendCodecQuality(), 4);
    EXPECT_EQ(user->whisperUserStatus(), 1);

    auto stranger = std::make_shared<UnknownConferenceUser>();
    EXPECT_EQ(stranger->userType(), ConferenceUser::kUnknownUser);
    EXPECT_EQ(stranger->objectClassInfo().name(), "UnknownConferenceUser");
    // Caught by hand because the text is checked as well, not just the type.
    try {
        user->startWhisper(nullptr);
        ADD_FAILURE() << "startWhisper returned";
    } catch (const KTNotImplementedException& e) {
        EXPECT_STREQ(e.what(), "ConferenceUser-startWhisper not implemented");
    }
    EXPECT_THROW(user->stopWhisper(nullptr), KTNotImplementedException);
}

// Ringing timers fire while a request executor's handler changes the same
// participants (posting its changes to the main thread, and activating their
// audio on its own), and the main thread reads them and places them.
TEST_F(ConferenceUserTest, TimersHandlersAndTheWindowShareParticipantsSafely) {
    auto media = std::make_shared<ombrel::testing::RecordingConferenceMedia>();
    auto session = std::make_shared<AudioSession>(
        [media](const std::string&, const std::shared_ptr<AudioSettings>&) { return media; });
    session->startWithUserId("LOCAL", nullptr);

    constexpr int kCount = 40;
    std::vector<std::shared_ptr<ConferenceUser>> users;
    for (int i = 0; i < kCount; ++i) {
        auto user = participant();
        // Deadlines spread over the next half second.
        user->setCountDownTimestamp(nowMs() - 30000 + 20 + 12 * i);
        users.push_back(user);
    }

    // Counted up on the executor and read on the main thread, hence atomic. It is declared outside
    // the block so that it outlives the executor, whose tasks refer to it.
    std::atomic<int> handled{0};
    {
        platform::SerialQueue executor("executor");
        for (int i = 0; i < kCount; i += 2) {
            // Participants with an even index are answered after about 6 * i ms, ahead of their
            // deadline at 20 + 12 * i: number 38 after 228 ms instead of 476. Each task holds its
            // own pointer to the user.
            executor.asyncAfter(std::chrono::milliseconds(6 * i), [&, user = users[i]] {
                session->addSource(user, 1);
                // The status is changed on the main thread, while the source is added and removed
                // right here. The two can overlap with the reads in the loop below.
                postModelChange([user] { user->updateStatus(Status::kOnAir); });
                session->removeSource(user);
                ++handled;
            });
        }
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            main().drain();
            for (auto& user : users) {
                user->updatePosition(0.3, 0.6);
                (void)user->vuMeter();
                (void)user->stringStatus();
            }
            // The status alone is not enough: it is posted before the source is removed, so a
            // participant can be on the air while its task is still running. The count of 20
            // covers that.
            bool settled = handled == kCount / 2;
            for (auto& user : users) {
                settled = settled && user->status() != Status::kRinging;
            }
            if (settled) {
                break;
            }
        }
    }
    // The executor is gone by now, so this runs the last changes it may have posted.
    main().drain();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(users[i]->status(), i % 2 == 0 ? Status::kOnAir : Status::kNoResponse) << i;
    }
    session->stop();
}

}  // namespace
