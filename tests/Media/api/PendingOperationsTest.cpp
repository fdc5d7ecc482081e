/*
 * Tests how the media API turns a library's asynchronous events into blocking calls, with a
 * scripted bridge in place of the engine. A test sets a script and asks the API for an offer or
 * answer; the bridge then plays the script's events to its delegate, on a thread of its own or
 * inside the request, and the API's call returns the message or nothing. The bridge also writes
 * down the calls it receives, so tests can check their order and what was held back. Other cases
 * let go of the API during a callback and watch where the bridge is destroyed.
 */
#include "Media/api/MediaAPI.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <pthread.h>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* kOwnId = "me";

// A bridge whose library is a script: what each created offer or answer brings,
// delivered on a thread of the bridge's own as the library's signalling thread
// would, or before the caller could start waiting.
class ScriptedBridge final : public OmbrelMedia {
  public:
    // A value that is copied freely: the static functions make one and the modifiers return
    // changed copies, so they chain, as in `created("offer").heldBack()`. A default script
    // withholds the description but still reports the end of gathering.
    struct Script {
        std::optional<std::string> type;  // the created description's type; none: withheld
        // The API reads the SSRC out of this text, which is why the offers made from it are
        // expected to carry 42.
        std::string sdp = "v=0\r\na=ssrc:42 cname:x\r\n";
        std::vector<SdpCandidate> candidates;
        bool completeGathering = true;
        std::vector<SdpCandidate> late;      // found after gathering ended
        std::optional<std::string> failure;  // the library's error instead of a description
        bool early = false;                  // delivered inside the request, before any wait
        bool held = false;                   // delivered when release() is called
        bool refuse = false;                 // the request itself fails

        static Script created(std::string type, std::vector<SdpCandidate> candidates = {}) {
            Script s;
            s.type = std::move(type);
            s.candidates = std::move(candidates);
            return s;
        }
        static Script failing(std::string error) {
            Script s;
            s.failure = std::move(error);
            return s;
        }
        static Script refused() {
            Script s;
            s.refuse = true;
            return s;
        }
        Script deliveredEarly() const { return with(&Script::early); }
        Script heldBack() const { return with(&Script::held); }
        Script gatheringNeverEnds() const {
            Script s = *this;
            s.completeGathering = false;
            return s;
        }

      private:
        // The pointer to member picks which flag to set, so one body serves both `early` and
        // `held`, and the script it is called on stays as it was.
        Script with(bool Script::*flag) const {
            Script s = *this;
            s.*flag = true;
            return s;
        }
    };

    ~ScriptedBridge() override {
        // Held deliveries are let go first: a thread still waiting for `released_` would never
        // end, and the join below would wait for it for ever.
        release();
        for (auto& thread : threads_) {
            thread.join();  // a thread joining itself here would end the program
        }
        // Runs on whichever thread destroys the bridge, after its own threads have ended, so a
        // test can tell where the teardown took place.
        if (onDestroyed) {
            onDestroyed();
        }
    }

    // A route change reported on the library's thread.
    void reportRouteChange() {
        std::lock_guard lock(mutex_);
        threads_.emplace_back([this] {
            OmbrelMediaDelegate::notify(delegate(),
                                        [](OmbrelMediaDelegate& d) { d.audioRouteChanged("x"); });
        });
    }

    std::function<void()> onDestroyed;

    void setScript(Script script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }

    // Returns false for a peer that is already connected. The API takes that as a connection to
    // keep and goes on with the offer; the call is recorded either way.
    bool createConnectionWithPeer(const std::string& peerId, bool isMaster) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("connect " + peerId + (isMaster ? " master" : ""));
        return connected_.insert(peerId).second;
    }
    bool hasConnectionWithPeer(const std::string& peerId) const override {
        std::lock_guard lock(mutex_);
        return connected_.count(peerId) != 0;
    }
    bool closeConnectionWithPeer(const std::string& peerId) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("close " + peerId);
        // False when the peer was not connected, which the API reports as an error in closing.
        return connected_.erase(peerId) != 0;
    }
    bool createOfferForPeer(const std::string& peerId) override { return request(peerId, "offer"); }
    bool createAnswerForPeer(const std::string& peerId) override {
        return request(peerId, "answer");
    }
    bool setDescriptionForPeer(const std::string& peerId, std::uint32_t ssrc,
                               const std::string& type, const std::string&) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("describe " + peerId + " " + type + " " + std::to_string(ssrc));
        // The type "refused" is how a test makes a description fail; every other type is accepted,
        // whatever the SDP says.
        return type != "refused";
    }
    bool setCandidateForPeer(const std::string& peerId, const std::string& sdpMid, std::int64_t,
                             const std::string&) override {
        std::lock_guard lock(mutex_);
        // Records the mid and not the index, so the 0 in an expected "candidate b 0" is the
        // candidate's mid.
        calls_.push_back("candidate " + peerId + " " + sdpMid);
        return true;
    }
    bool setPositionForPeer(const std::string& peerId, double, double) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("position " + peerId);
        return true;
    }
    bool setGain(float, const std::string& peerId) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("gain " + peerId);
        // Fails every time, so that the API's message about a gain that cannot be changed can be
        // tested.
        return false;
    }
    int getLocalVuMeter() override { return -1; }
    int getVuMeterForPeer(const std::string& peerId) override {
        std::lock_guard lock(mutex_);
        calls_.push_back("level " + peerId);
        return 32767;
    }

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Waits until `count` offers or answers were requested.
    bool waitForRequests(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Requests are counted as they come in, before anything is delivered, so this returns
        // while a held request is still unanswered.
        return changed_.wait_for(lock, 20s, [&] { return requests_ >= count; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        // Stays set for the rest of the bridge's life: scripts held back after this are delivered
        // without a wait.
        released_ = true;
        changed_.notify_all();
    }

  private:
    bool request(const std::string& peerId, const std::string& kind) {
        Script script;
        {
            // The script is copied under the lock and played without it. The mutex is not
            // recursive, so a delegate that called back into the bridge during `play` would
            // otherwise lock up. The copy also shields this request from a later `setScript`.
            std::lock_guard lock(mutex_);
            calls_.push_back(kind + " " + peerId);
            ++requests_;
            changed_.notify_all();
            script = script_;
        }
        // The flags are tried in this order: a refused request delivers nothing, and an early one
        // is played on the caller's thread, where `held` has no effect.
        if (script.refuse) {
            return false;
        }
        if (script.early) {
            play(peerId, kind, script);
            return true;
        }
        std::lock_guard lock(mutex_);
        // Everything is captured by value because the thread outlives this call and the caller's
        // strings. It may start while the outer lock is still held, and then waits for it if the
        // script is held back.
        threads_.emplace_back([this, peerId, kind, script] {
            if (script.held) {
                // This lock ends with its block, before `play`, for the same reason as above.
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return released_; });
            }
            play(peerId, kind, script);
        });
        return true;
    }

    // Plays the events in a fixed order: the description, its candidates, the end of gathering,
    // then the late candidates. A failure replaces them all and is reported under the requested
    // kind, while a created description carries the script's own type, which may differ.
    void play(const std::string& peerId, const std::string& kind, const Script& script) {
        OmbrelMediaDelegate::notify(delegate(), [&](OmbrelMediaDelegate& d) {
            if (script.failure) {
                d.sessionCreationFailedForPeer(peerId, kind, *script.failure);
                return;
            }
            if (script.type) {
                d.sessionCreatedForPeer(peerId, *script.type, script.sdp);
            }
            for (const auto& c : script.candidates) {
                d.iceCandidateDiscoveredForPeer(peerId, c.sdpMid(), c.sdpMLineIndex(), c.sdp());
            }
            if (script.completeGathering) {
                d.iceGatheringCompletedForPeer(peerId);
            }
            for (const auto& c : script.late) {
                d.iceCandidateDiscoveredForPeer(peerId, c.sdpMid(), c.sdpMLineIndex(), c.sdp());
            }
        });
    }

    // Taken by the threads that call the API and by the bridge's own; mutable because const
    // queries such as `calls` lock it too.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Script script_;
    std::set<std::string> connected_;
    std::vector<std::string> calls_;
    std::vector<std::thread> threads_;
    std::size_t requests_ = 0;
    bool released_ = false;
};

using Script = ScriptedBridge::Script;

// The three differ in foundation, address and port, so a comparison of lists shows which
// candidates arrived and in what order.
const SdpCandidate kFirst("0", 0, "candidate:1 1 udp 2122260223 10.9.8.7 50000 typ host");
const SdpCandidate kSecond("0", 0, "candidate:2 1 udp 2122260223 10.9.8.6 50001 typ host");
const SdpCandidate kLate("0", 0, "candidate:3 1 udp 2122260223 10.9.8.5 50002 typ host");

class PendingOperations : public testing::Test {
  protected:
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override {
        // Empty when a test let go of the API inside a callback. A test may also have stopped it
        // already, so `stop` must bear a second call.
        if (api) {
            api->stop();
        }
        platform::log::setDefaultSinksEnabled(true);
    }

    // Long time-outs unless a case shortens them: a wait that ends early ends by
    // its value, and a lost value would show as a test that hangs, never as a pass.
    void make(std::chrono::milliseconds description = 30s,
              std::chrono::milliseconds gathering = 30s) {
        MediaEngineSettings engine;
        engine.descriptionTimeout = description;
        engine.gatheringTimeout = gathering;
        api = MediaAPI::create(kOwnId, nullptr, engine,
                               [this](const std::string&, const std::shared_ptr<AudioSettings>&,
                                      const MediaEngineSettings&) {
                                   auto made = std::make_unique<ScriptedBridge>();
                                   // The API owns the bridge and this is only a view of it: the
                                   // pointer is dangling once the API is stopped or released,
                                   // until `make` sets it anew.
                                   bridge = made.get();
                                   return made;
                               });
    }
    std::optional<SdpMessage> offer(const std::string& peer, Script script) {
        // The script must be in place before the call, which asks the bridge on this thread and
        // returns only when the wait is over.
        bridge->setScript(std::move(script));
        return api->createOfferForPeer(peer, false);
    }

    platform::log::ScopedCapture log;
    std::shared_ptr<MediaAPI> api;
    ScriptedBridge* bridge = nullptr;
};

TEST_F(PendingOperations, AnOfferCarriesItsDescriptionAndCandidates) {
    struct Case {
        const char* name;
        Script script;
        std::vector<SdpCandidate> expected;
        std::vector<const char*> logged;
    };
    const std::vector<Case> cases = {
        {"complete", Script::created("offer", {kFirst, kSecond}), {kFirst, kSecond}, {}},
        // Delivered before the caller waits: kept, not lost.
        {"early", Script::created("offer", {kFirst}).deliveredEarly(), {kFirst}, {}},
        // The type is matched in any case and handed on unchanged.
        {"capitalised", Script::created("Offer"), {}, {}},
        // Gathering that ends without candidates ends the wait at once.
        {"no candidates", Script::created("offer"), {}, {"No ICE candidate gathered for peer : "}},
    };
    make();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.sink().clear();
        // A new name for each case gives it a new connection. Under the same name the candidates
        // of the case before would stay in the list.
        std::string peer = "peer" + std::to_string(n++);
        // A candidate found after the end of gathering tells a delivered list from
        // one read after a time-out.
        Script script = c.script;
        script.late = {kLate};
        auto message = offer(peer, script);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->description.type(), *c.script.type);
        EXPECT_EQ(message->description.sdp(), c.script.sdp);
        EXPECT_EQ(message->description.ssrc(), 42u);
        // The late candidate must be missing from every list, including the empty one: the list is
        // taken when gathering ends.
        EXPECT_EQ(message->candidates, c.expected);
        for (const char* line : c.logged) {
            EXPECT_TRUE(log.sink().contains(line)) << line;
        }
    }
}

TEST_F(PendingOperations, AWaitThatEndsWithoutItsValueLeavesTheNextTryWorking) {
    struct Case {
        const char* name;
        Script script;
        std::vector<const char*> logged;
    };
    const std::vector<Case> cases = {
        {"withheld", Script{}, {"Time out during wait"}},
        {"unknown type",
         Script::created("pranswer"),
         {"Session description received from an unknown type : pranswer", "Time out during wait"}},
        {"refused by the library",
         Script::failing("CreateOffer failed"),
         {"Session description failed for peer : a type : offer error : CreateOffer failed"}},
        {"refused by the bridge", Script::refused(), {"Error while creating offer for peer : a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failure ends the wait at once: only a withheld value waits out its time-out.
        make(c.script.failure || c.script.refuse ? 30s : 50ms);
        // Clears the lines of the round before, so that a time-out logged there cannot count for
        // or against this case.
        log.sink().clear();
        EXPECT_FALSE(offer("a", c.script));
        for (const char* line : c.logged) {
            EXPECT_TRUE(log.sink().contains(line)) << line;
        }
        if (c.script.failure) {
            EXPECT_FALSE(log.sink().contains("Time out during wait"));
        }
        // The same peer on the same API, straight after the failure. Had the first wait left its
        // operation registered, this one would be refused as already pending.
        auto next = offer("a", Script::created("offer", {kFirst}));
        ASSERT_TRUE(next);
        EXPECT_EQ(next->candidates, std::vector<SdpCandidate>{kFirst});
        EXPECT_FALSE(log.sink().contains("operation already in pendingOperation list"));
        // Ends this round's API before the next `make` replaces it with one that has its own
        // time-outs.
        api->stop();
    }
}

TEST_F(PendingOperations, GatheringThatNeverEndsGivesTheCandidatesFoundSoFar) {
    // Only the gathering limit is short. The description arrives, the 50 ms then run out, and the
    // offer is returned with what was found; unlike a missing description, this is not logged as a
    // time-out.
    make(30s, 50ms);
    auto message = offer("a", Script::created("offer", {kFirst, kSecond}).gatheringNeverEnds());
    ASSERT_TRUE(message);
    EXPECT_EQ(message->candidates, (std::vector<SdpCandidate>{kFirst, kSecond}));
    EXPECT_FALSE(log.sink().contains("Time out during wait"));
}

TEST_F(PendingOperations, CandidatesStartAfreshWithANewConnectionOnly) {
    make(30s, 50ms);
    auto first = Script::created("offer", {kFirst});
    ASSERT_TRUE(offer("a", first));
    // Again on the same connection, which gathers nothing new: the first ones stay.
    auto again = offer("a", Script::created("offer").gatheringNeverEnds());
    // The second script brings no candidate and no end of gathering, so the list is read after 50
    // ms and can hold only what the first offer left there.
    ASSERT_TRUE(again);
    EXPECT_EQ(again->candidates, std::vector<SdpCandidate>{kFirst});
    EXPECT_TRUE(log.sink().contains("Connection with peer a kept"));

    // Removed, then a new connection: only its own candidates.
    api->removePeer("a");
    // Gathering never ends here either. Had the removal kept the old list, the result would be
    // both candidates and not the second alone.
    auto fresh = offer("a", Script::created("offer", {kSecond}).gatheringNeverEnds());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->candidates, std::vector<SdpCandidate>{kSecond});
}

TEST_F(PendingOperations, ASecondWaitForTheSamePeerIsRefusedAtOnce) {
    make();
    // The first call needs a thread of its own, because the held script keeps it blocked until the
    // release below.
    auto first = std::async(std::launch::async, [&] {
        return offer("a", Script::created("offer", {kFirst}).heldBack());
    });
    // Makes the order certain. The first wait is registered before the bridge is asked, as early
    // deliveries are kept, so the second call is sure to find it; without this pause either call
    // could come first.
    ASSERT_TRUE(bridge->waitForRequests(1));
    EXPECT_FALSE(api->createOfferForPeer("a", false));
    // Type 0 is the offer; in the identifiers tested further down, the answer is 1 and gathering
    // is 2.
    EXPECT_TRUE(log.sink().contains(
        "Error creating an operation : operation already in pendingOperation list with peer a "
        "and type 0"));
    // Has to come before `get`, which would otherwise sit out the 30 s time-out. The refused
    // second call must not have disturbed the first, which still gets its candidate.
    bridge->release();
    auto message = first.get();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->candidates, std::vector<SdpCandidate>{kFirst});
}

TEST_F(PendingOperations, AnAnswerAppliesTheOfferFirst) {
    make();
    bridge->setScript(Script::created("answer", {kSecond}));
    SdpDescription remote("offer", "v=0\r\na=ssrc:7 cname:y\r\n");
    auto answer = api->createAnswerForPeer("b", 7, remote, {kFirst});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->description.type(), "answer");
    // Only the local candidate is handed back. The remote one went to the bridge instead and
    // appears among the calls below.
    EXPECT_EQ(answer->candidates, std::vector<SdpCandidate>{kSecond});
    // The answer is requested last, when the offer and its candidates are in place.
    EXPECT_EQ(bridge->calls(), (std::vector<std::string>{"connect b", "describe b offer 7",
                                                         "candidate b 0", "answer b"}));

    // A refused offer is not answered; a refused answer applies no candidates.
    EXPECT_FALSE(api->createAnswerForPeer("c", 1, SdpDescription("refused", "x"), {kFirst}));
    api->addPeerFromAnswer("c", 1, SdpDescription("refused", "x"), {kFirst});
    auto calls = bridge->calls();
    // One count covers both attempts for c, the refused offer and the refused answer.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "candidate c 0"), 0);
    EXPECT_TRUE(log.sink().contains("Error setting description for peer : c"));
}

TEST_F(PendingOperations, TheOwnIdServesTheJoinOnly) {
    make();
    bridge->setScript(Script::created("offer"));
    // Refused: nothing reaches the bridge.
    EXPECT_FALSE(api->createOfferForPeer(kOwnId, false));
    EXPECT_FALSE(api->createAnswerForPeer(kOwnId, 1, SdpDescription("offer", "v=0"), {}));
    api->changePeerPosition(kOwnId, 1.0, 0.5);
    api->changeGain(2.0f, kOwnId);
    // The scripted local meter also gives -1 and is not recorded, so this fixes the value
    // returned, while the empty call list shows that no peer level was asked for.
    EXPECT_FLOAT_EQ(api->getPeerVuMeterLevel(kOwnId), MediaAPI::convertToVuMeterLevelDB(-1));
    EXPECT_TRUE(bridge->calls().empty());
    EXPECT_TRUE(
        log.sink().contains("Refused: an offer to a participant with the local user's "
                            "own id me"));

    // The join: the master offer, the server's answer, the removal.
    ASSERT_TRUE(api->createOfferForPeer(kOwnId, true));
    api->addPeerFromAnswer(kOwnId, 5, SdpDescription("answer", "v=0"), {kFirst});
    api->removePeer(kOwnId);
    // The whole list is compared, so a call that slipped through from the refused part would show
    // up here too.
    EXPECT_EQ(bridge->calls(),
              (std::vector<std::string>{"connect me master", "offer me", "describe me answer 5",
                                        "candidate me 0", "close me"}));
}

TEST_F(PendingOperations, LevelsAndForwardedFailures) {
    // The identifier is the peer's id followed by the number of the operation's type, so waits of
    // different types for one peer have different keys.
    EXPECT_EQ(PendingPeerOperation::identifierForPeerId("a", PendingPeerOperation::kGathering),
              "a2");
    EXPECT_EQ(PendingPeerOperation(PendingPeerOperation::kAnswer, "a").identifier(), "a1");
    make();
    // The scripted levels are 32767 for a peer and -1 for the local user. Divided by 32767 they
    // give 1 and about -0.0000305.
    EXPECT_DOUBLE_EQ(api->getPeerVuMeterLevel("a"), 1.0);
    EXPECT_NEAR(api->getLocalVuMeterLevel(), -0.0000305, 1e-7);
    api->changeGain(2.0f, "a");
    EXPECT_TRUE(log.sink().contains("Error : cannot change gain of peer : a gain : 2.000000"));
    api->removePeer("nobody");
    EXPECT_TRUE(log.sink().contains("Error closing connection with peer : nobody"));

    // Stopped: the bridge is gone, and everything does nothing.
    api->stop();
    EXPECT_EQ(api->bridge(), nullptr);
    EXPECT_FALSE(api->createOfferForPeer("a", false));
    // Without a bridge the level is a plain 0, not the converted -1 that the own id gets.
    EXPECT_EQ(api->getPeerVuMeterLevel("a"), 0.0);
    EXPECT_TRUE(api->getDevicesList().empty());
    EXPECT_FALSE(api->setPlayoutDevice(1));
}

std::string currentThreadName() {
    // Linux allows thread names of 15 characters and a terminator, so 16 bytes hold any of them.
    // If the call fails, the zeroed buffer gives an empty name.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

TEST_F(PendingOperations, ReleasedInsideACallbackTheMediaIsTornDownOffTheLibrarysThread) {
    make();
    std::promise<std::string> gone;
    // Set before the route change is reported, as the bridge may be gone at any moment after that.
    // The name is read on the thread that destroys it.
    bridge->onDestroyed = [&] { gone.set_value(currentThreadName()); };
    // The owner lets go while the library's thread is inside a callback, so that
    // thread holds the last reference.
    api->setAudioRouteChangedBlock([this](const std::string&) { api.reset(); });
    bridge->reportRouteChange();
    auto torn = gone.get_future();
    // Waiting with a limit before `get` makes a teardown that never happens fail after 20 s and
    // not hang the test.
    ASSERT_EQ(torn.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(torn.get(), MediaAPI::kTeardownThreadName);
}

// The teardown outlives neither main nor exit: a process that ends while it runs
// waits for it.
TEST_F(PendingOperations, TheProcessWaitsAtExitForATeardownUnderWay) {
    // This style starts the test program afresh for the child. A plain fork would carry over only
    // the calling thread, and this case depends on several.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits only after the teardown has begun, and the teardown then sleeps 300 ms
    // before it prints. The line can reach stderr only if the exit waits for it, and the code must
    // still be 0.
    EXPECT_EXIT(
        {
            make();
            std::promise<void> started;
            bridge->onDestroyed = [&] {
                started.set_value();
                std::this_thread::sleep_for(300ms);
                std::fputs("media torn down\n", stderr);
            };
            api->setAudioRouteChangedBlock([this](const std::string&) { api.reset(); });
            bridge->reportRouteChange();
            started.get_future().wait();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "media torn down");
}

TEST_F(PendingOperations, ABridgeThatCannotBeMadeIsLoggedAndEverythingDoesNothing) {
    // The factory returns no bridge, yet `create` must still give an API object, so callers need
    // not test for null.
    api = MediaAPI::create("me", nullptr, {},
                           [](const std::string&, const std::shared_ptr<AudioSettings>&,
                              const MediaEngineSettings&) { return nullptr; });
    ASSERT_TRUE(api);
    EXPECT_EQ(api->bridge(), nullptr);
    EXPECT_TRUE(log.sink().contains("Error while initializing peer connection"));
    // Neither call has a result to check; the point is that both return although there is no
    // bridge to pass them to.
    api->muteRecording();
    api->updateQuality(3);
    EXPECT_FALSE(api->createAnswerForPeer("a", 1, SdpDescription("offer", "v=0"), {}));
}

}  // namespace
