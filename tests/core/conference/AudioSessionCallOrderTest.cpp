#include "core/model/ActiveUserState.h"
#include "core/model/AudioSession.h"
#include "core/model/ConferenceUser.h"
#include "core/model/PendingUserState.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "tests/core/conference/RecordingConferenceMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using ombrel::testing::RecordingConferenceMedia;
using Calls = std::vector<std::string>;

// The id is random, so a test that expects several participants in id order has to work that order
// out at run time.
std::shared_ptr<ConferenceUser> participant() {
    auto user = std::make_shared<ConferenceUser>();
    user->setUserId(KTGUID::random());
    return user;
}

// Member order matters: session is declared last, so it is destroyed first, while the media, the
// list and the main queue that its factory and shutdown may touch still exist.
class AudioSessionCallOrder : public testing::Test {
  protected:
    // The factory captures this and runs at start, not here; by then the members it writes to are
    // constructed.
    AudioSessionCallOrder()
        : session(std::make_shared<AudioSession>(
              [this](const std::string& localUser, const std::shared_ptr<AudioSettings>& given) {
                  made.push_back(localUser);
                  EXPECT_EQ(given, settings);
                  media = std::make_shared<RecordingConferenceMedia>();
                  return media;
              })) {}

    // Empties the log after starting, so calls made during start don't show up in a test's first
    // check. It returns void because ASSERT_TRUE needs that.
    void start() {
        session->startWithUserId(kLocal, settings);
        ASSERT_TRUE(media);
        media->takeCalls();
    }

    static constexpr const char* kLocal = "LOCAL-USER";
    platform::ScopedMainQueue mainQueue;
    // The settings are only handed through; the program does not link the engine
    // that makes them.
    std::shared_ptr<AudioSettings> settings;
    // One entry per run of the factory, holding the local user it was asked for; its size counts
    // the media made.
    std::vector<std::string> made;
    std::shared_ptr<RecordingConferenceMedia> media;
    std::shared_ptr<AudioSession> session;
};

TEST_F(AudioSessionCallOrder, OneMediaPerStartAndStopLeavesEveryoneWaiting) {
    EXPECT_FALSE(session->isStarted());
    session->startWithUserId(kLocal, settings);
    auto first = media;
    // A start while already started is ignored, even for another user: the factory isn't run again
    // and the local user stays.
    session->startWithUserId("SOMEONE-ELSE", settings);
    EXPECT_EQ(made, Calls{kLocal});
    EXPECT_EQ(media, first);
    EXPECT_TRUE(session->isStarted());
    EXPECT_EQ(session->localUserId(), kLocal);
    media->takeCalls();

    auto a = participant();
    auto b = participant();
    a->updatePosition(0.5, 0.25);
    session->addSource(a, 11);
    session->addSource(b, 12);
    // Stopping removes the peers in ascending order of their id strings, the local user after
    // them, and then stops the media.
    const std::string low = std::min(a->userIdString(), b->userIdString());
    const std::string high = std::max(a->userIdString(), b->userIdString());
    media->takeCalls();

    session->stop();
    // Read with calls(), so these four entries stay in the log and the later size check shows that
    // nothing was added after the stop.
    EXPECT_EQ(first->calls(),
              (Calls{"removePeer " + low, "removePeer " + high, "removePeer LOCAL-USER", "stop"}));
    EXPECT_FALSE(session->isStarted());
    for (const auto& user : {a, b}) {
        EXPECT_FALSE(user->audioState()->reachesAudioSession());
        EXPECT_EQ(user->audioState()->currentPosition(), std::nullopt);
    }

    // Stopped: nothing reaches any media, and a second stop does nothing.
    session->stop();
    session->addSource(a, 11);
    session->updatePositionOfUser(a->userIdString(), 1.0, 1.0);
    EXPECT_EQ(session->createOfferForUser(kLocal, true), std::nullopt);
    EXPECT_EQ(session->getVuMeterLevelofUser(kLocal), 0.0);
    EXPECT_TRUE(session->getDevicesList().empty());
    EXPECT_FALSE(session->setPlayoutDevice(1));
    EXPECT_EQ(first->calls().size(), 4u);

    // A start after a stop makes new media.
    session->startWithUserId(kLocal, settings);
    EXPECT_EQ(made.size(), 2u);
    // first still owns the old media, so its address can't be reused and the comparison really
    // tells two objects apart.
    EXPECT_NE(media, first);
}

TEST_F(AudioSessionCallOrder, SourcesArePlacedOnceWhereTheWindowLastPutThem) {
    start();
    auto placed = participant();
    auto neverPlaced = participant();
    const std::string p = placed->userIdString();
    const std::string n = neverPlaced->userIdString();

    // While pending the place is only remembered; mute waits for the stream.
    placed->updatePosition(0.2, 0.9);
    // Replaces the earlier place: only 1.5 0.4 is sent when the source is added, and 0.2 0.9 never
    // reaches the media.
    placed->updatePosition(1.5, 0.4);
    placed->setIsMuted(true);
    EXPECT_EQ(placed->vuMeter(), 0.0);
    EXPECT_TRUE(media->takeCalls().empty());

    session->addSource(placed, 7);
    // Adding an active participant again makes no second call, so the expected list has one entry
    // for it. One that was never placed is sent to 0 0.
    session->addSource(placed, 7);
    session->addSource(neverPlaced, 8);
    EXPECT_EQ(media->takeCalls(),
              (Calls{"changePeerPosition " + p + " 1.5 0.4", "changePeerPosition " + n + " 0 0"}));
    EXPECT_TRUE(placed->audioState()->reachesAudioSession());

    // Active: the window's calls go to the mixer; the remembered place stays as it was.
    placed->updatePosition(-0.5, 0.7);
    placed->setIsMuted(true);
    placed->setIsMuted(false);
    // Even right after updatePosition an active participant reports no remembered place, because
    // the new one went straight to the media.
    EXPECT_EQ(placed->audioState()->currentPosition(), std::nullopt);
    EXPECT_EQ(media->takeCalls(), (Calls{"changePeerPosition " + p + " -0.5 0.7",
                                         "changeGain 1000 " + p, "changeGain 1 " + p}));

    // Removing a participant that is not active changes nothing; an active one
    // leaves the mixer and waits again, with no place.
    auto stranger = participant();
    session->removeSource(stranger);
    session->removeSource(placed);
    session->removeSource(placed);
    EXPECT_EQ(media->takeCalls(), Calls{"removePeer " + p});
    EXPECT_FALSE(placed->audioState()->reachesAudioSession());
    EXPECT_EQ(placed->audioState()->currentPosition(), std::nullopt);
    // Calls by id are checked too: once the participant is removed, the session drops them instead
    // of passing on an unknown peer.
    session->updatePositionOfUser(p, 1.0, 1.0);
    session->updateGainForUser(p, 3.0f);
    EXPECT_TRUE(media->takeCalls().empty());
}

TEST_F(AudioSessionCallOrder, WhispersPushTheOthersBackButMutedOnesStayMuted) {
    start();
    auto partner = participant();
    auto other = participant();
    auto muted = participant();
    auto waiting = participant();  // no live audio: the media ignores its gain
    // waiting is left out on purpose and stays pending through the whole test.
    for (const auto& user : {partner, other, muted}) {
        session->addSource(user, 1);
    }
    muted->setIsMuted(true);
    media->takeCalls();
    const std::string p = partner->userIdString();
    const std::string o = other->userIdString();
    const std::string m = muted->userIdString();
    const std::string w = waiting->userIdString();

    // Gains go out in the order of the list, and the partner is moved last, to 0 0.4, with no gain
    // call of its own. The muted one is sent 1000 again rather than 2, since 2 would make it
    // audible.
    session->enterWhisperWithUser(partner, {other, muted, waiting});
    EXPECT_EQ(media->takeCalls(),
              (Calls{"changeGain 2 " + o, "changeGain 1000 " + m, "changeGain 2 " + w,
                     "changePeerPosition " + p + " 0 0.4"}));
    // The caller supplies the place the partner returns to; the session isn't asked to recall it.
    // The others go back to gain 1, except the muted one, which keeps 1000.
    session->exitWhisperWithUser(partner, -1.2, 0.8, {other, muted, waiting});
    EXPECT_EQ(media->takeCalls(),
              (Calls{"changeGain 1 " + o, "changeGain 1000 " + m, "changeGain 1 " + w,
                     "changePeerPosition " + p + " -1.2 0.8"}));

    // A muted participant whose stream comes back is muted again at once.
    session->removeSource(muted);
    // The gain travels as a last value in the position call, 0 0 1000, so there is no moment at
    // which the returning stream is heard at normal gain.
    session->addSource(muted, 2);
    EXPECT_EQ(media->takeCalls(),
              (Calls{"removePeer " + m, "changePeerPosition " + m + " 0 0 1000"}));
    // Unmuted, the next whisper pushes it back like the others.
    muted->setIsMuted(false);
    // The log then holds two gains for the same participant: 1 from the unmute, then 2 from the
    // whisper.
    session->enterWhisperWithUser(partner, {muted});
    EXPECT_EQ(media->takeCalls(), (Calls{"changeGain 1 " + m, "changeGain 2 " + m,
                                         "changePeerPosition " + p + " 0 0.4"}));
}

TEST_F(AudioSessionCallOrder, LevelsOffersDevicesAndTheMicrophoneGoThrough) {
    start();
    auto active = participant();
    auto pending = participant();
    session->addSource(active, 5);
    media->takeCalls();

    EXPECT_EQ(session->getVuMeterLevelofUser(kLocal), RecordingConferenceMedia::kLocalLevel);
    EXPECT_EQ(active->vuMeter(), RecordingConferenceMedia::kPeerLevel);
    EXPECT_EQ(pending->vuMeter(), 0.0);
    EXPECT_EQ(session->getVuMeterLevelofUser(pending->userIdString()), 0.0);
    // Two entries for four reads: a pending participant's level is zero without asking the media,
    // whether read from the participant or by id.
    EXPECT_EQ(media->takeCalls(),
              (Calls{"getLocalVuMeterLevel", "getPeerVuMeterLevel " + active->userIdString()}));

    // The stored level is reported but never read back.
    active->setVuMeter(0.9);
    EXPECT_EQ(active->vuMeter(), RecordingConferenceMedia::kPeerLevel);
    media->takeCalls();

    auto offer = session->createOfferForUser(kLocal, true);
    ASSERT_TRUE(offer);
    // The log shows what was parsed out of the message: 4242 comes from the a=ssrc line, offer is
    // the type, and the closing 1 counts the candidates. The answer below has none, so its entry
    // reads 77 answer 0.
    SdpMessage remote{SdpDescription("offer", "v=0\r\na=ssrc:4242 cname:x\r\n"),
                      {SdpCandidate("0", 0, "candidate:1")}};
    EXPECT_TRUE(session->createAnswerForUser("PEER", remote));
    session->setAnswer(SdpMessage{SdpDescription("answer", "v=0\r\na=ssrc:77 cname:y\r\n"), {}},
                       kLocal);
    session->mute();
    session->unmute();
    session->updateQuality(3);
    EXPECT_EQ(session->getDevicesList().size(), 2u);
    EXPECT_EQ(session->getRecordingDevicesList().size(), 1u);
    EXPECT_TRUE(session->setPlayoutDevice(2));
    // The media's refusal comes back to the caller, and the attempt is still logged.
    EXPECT_FALSE(session->setRecordingDevice(4));
    EXPECT_FALSE(session->needSwitchToPstn());
    EXPECT_EQ(
        media->takeCalls(),
        (Calls{"createOfferForPeer LOCAL-USER master", "createAnswerForPeer PEER 4242 offer 1",
               "addPeerFromAnswer LOCAL-USER 77 answer 0", "muteRecording", "unmuteRecording",
               "updateQuality 3", "getDevicesList", "getRecordingDevicesList", "setPlayoutDevice 2",
               "setRecordingDevice 4", "needSwitchToPstn"}));
}

// Keeps each route flag it receives, so a test can check both the value and how often it was told.
class RouteDelegate final : public AudioSessionDelegate {
  public:
    void audioSessionRouteChanged(bool changed) override { routes.push_back(changed); }
    void audioCoreDidReset() override {}
    std::vector<bool> routes;
};

TEST_F(AudioSessionCallOrder, TheWindowIsHeldWeakly) {
    auto window = std::make_shared<RouteDelegate>();
    session->setAudioSessionDelegate(window);
    EXPECT_EQ(session->audioSessionDelegate(), window);
    session->audioRouteChanged("headphones");
    EXPECT_EQ(window->routes, std::vector<bool>{true});

    // Watches the window without owning it: if the session held a strong reference, the reset
    // would not destroy it and expired() would be false.
    std::weak_ptr<RouteDelegate> gone = window;
    window.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(session->audioSessionDelegate(), nullptr);
    session->audioRouteChanged("speakers");  // nobody to tell
}

TEST_F(AudioSessionCallOrder, ASessionDroppedWithoutStopReleasesItsMedia) {
    start();
    auto user = participant();
    session->addSource(user, 3);
    auto kept = media;
    kept->takeCalls();
    // Destroying the session gives the same sequence as an explicit stop: peers first, then the
    // local user, then the media's stop. kept holds the media so its log can be read afterwards.
    session.reset();
    EXPECT_EQ(kept->calls(),
              (Calls{"removePeer " + user->userIdString(), "removePeer LOCAL-USER", "stop"}));
    // The participant outlives the session; its calls then go nowhere.
    user->updatePosition(1.0, 1.0);
    EXPECT_EQ(user->vuMeter(), 0.0);
}

}  // namespace
