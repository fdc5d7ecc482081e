/*
 * Drives a running server through its script and its push calls, and checks what a client sees on
 * the wire. A test first sets the script through server->script(), then lets a TestClient connect
 * or send the request that the script should affect. Most requests here are version checks, which
 * are answered without a log-in. Responses are judged by responseKind() and errorKind(), raw bytes
 * are fetched with readRaw(), and a closed connection is detected with waitForClose(). The fixture
 * starts a new server for each test, so a script does not carry over.
 */
#include "protocol/runtime/FramePrefix.h"
#include "tests/server/ServerFixture.h"

#include <chrono>

namespace {

using ombrel::protocol::FramePrefix;
using ombrel::server::RequestAction;
using ombrel::testing::errorKind;
using ombrel::testing::responseKind;
using ombrel::testing::ServerFixture;

class ScriptingTest : public ServerFixture {
  protected:
    // Touching the extension is enough: MutableExtension() marks it as present, even with no field
    // set.
    static void checkVersion(OMRequest& r) {
        r.MutableExtension(OMRequestRoot::check_version_request);
    }
    // Scripted actions are keyed by the extension number of the request they apply to.
    static constexpr int kVersion = OMRequestRoot::kCheckVersionRequestFieldNumber;
};

TEST_F(ScriptingTest, ScriptedAnswersReplaceTheNormalOne) {
    RequestAction error;
    error.kind = RequestAction::Kind::Error;
    error.error.MutableExtension(OMResponseRoot::transient_error_response);
    RequestAction wrong;
    wrong.kind = RequestAction::Kind::WrongPayload;
    RequestAction delay;
    delay.kind = RequestAction::Kind::Delay;
    // Far below the client's ten-second read time-out, so the late answer still arrives.
    delay.delay = std::chrono::milliseconds(50);

    struct Case {
        const char* name;
        RequestAction action;
        int expectedKind;
        // 0 stands for a response that is no error, which is what errorKind() returns then.
        int expectedError;
    };
    const Case cases[] = {
        {"error", error, OMResponseRoot::kErrorResponseFieldNumber,
         OMResponseRoot::kTransientErrorResponseFieldNumber},
        {"wrong payload", wrong, OMResponseRoot::kAckResponseFieldNumber, 0},
        {"delay", delay, OMResponseRoot::kVersionCheckedResponseFieldNumber, 0},
    };
    // Copied, not referenced: the table is const and `times` is set on the copy.
    for (auto c : cases) {
        c.action.times = 1;
        server->script().set(kVersion, c.action);
        auto client = connect();
        auto scripted = client->request(checkVersion);
        ASSERT_TRUE(scripted) << c.name;
        EXPECT_EQ(responseKind(*scripted), c.expectedKind) << c.name;
        EXPECT_EQ(errorKind(*scripted), c.expectedError) << c.name;
        // Applied once: the next one is answered normally.
        auto normal = client->request(checkVersion);
        ASSERT_TRUE(normal) << c.name;
        EXPECT_TRUE(normal->HasExtension(OMResponseRoot::version_checked_response)) << c.name;
    }
}

TEST_F(ScriptingTest, SilenceAndClose) {
    RequestAction silence;
    silence.kind = RequestAction::Kind::Silence;
    silence.times = 1;
    server->script().set(kVersion, silence);
    auto client = connect();
    // On this new client the silenced request has id 1 and the next one id 2; request() waits for
    // id 2 and needs nothing for id 1.
    int unanswered = client->sendRequest(checkVersion);
    auto answered = client->request(checkVersion);
    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered->HasExtension(OMResponseRoot::version_checked_response));
    EXPECT_NE(answered->message_id(), unanswered);

    RequestAction close;
    close.kind = RequestAction::Kind::Close;
    server->script().set(kVersion, close);
    client->sendRequest(checkVersion);
    EXPECT_TRUE(client->waitForClose());
}

TEST_F(ScriptingTest, FramesSplitToSingleBytesStillDecode) {
    // Set before the log-in, so the log-in and presence answers are split as well; readMessage()
    // has to gather a prefix and its payload over many reads.
    server->script().setWriteChunk(1);
    auto client = loggedIn(kAliceLogin, kAlicePassword);
    auto profile = client->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_own_profile_request); });
    ASSERT_TRUE(profile && profile->HasExtension(OMResponseRoot::own_profile_loaded_response));
    EXPECT_EQ(
        profile->GetExtension(OMResponseRoot::own_profile_loaded_response).profile().nickname(),
        "alice");
}

TEST_F(ScriptingTest, AnyPushReachesItsUser) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    auto bob = loggedIn(kBobLogin, kBobPassword);
    OMPushUp push;
    push.MutableExtension(OMPushUpRoot::system_push_up)
        ->MutableExtension(OMPushUpRoot::session_ended_push_up);
    // waitForPush() compares the outer extension, system_push_up, not the session_ended_push_up
    // nested in it.
    server->pushToUser(aliceId, push);
    EXPECT_TRUE(alice->waitForPush(OMPushUpRoot::kSystemPushUpFieldNumber));

    OMPushUp badge;
    badge.MutableExtension(OMPushUpRoot::badge_counter_updated_push_up)
        ->add_badge_counters()
        ->set_number(3);
    server->pushToAll(badge);
    auto atBob = bob->waitForPush(OMPushUpRoot::kBadgeCounterUpdatedPushUpFieldNumber);
    ASSERT_TRUE(atBob);
    EXPECT_EQ(
        atBob->GetExtension(OMPushUpRoot::badge_counter_updated_push_up).badge_counters(0).number(),
        3);
}

TEST_F(ScriptingTest, MalformedAndOversizeFramesGoOutAsTheyStand) {
    auto client = connect();
    // Make sure the server has taken the connection before writing to it.
    ASSERT_TRUE(client->request(checkVersion));
    std::string malformed("\xff\xff\xff\xff\xff\x01", 6);
    std::string oversize =
        FramePrefix::write(static_cast<std::uint32_t>(settings.maxFrameSize + 1));
    server->sendRawToAll(malformed + oversize);
    // The version response has already been cut from the client's buffer, so these bytes come
    // first. readRaw() does not interpret prefixes; the oversize one is sent without any payload.
    auto bytes = client->readRaw(malformed.size() + oversize.size());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, malformed + oversize);
}

TEST_F(ScriptingTest, RefusedConnectionsAreClosedAtOnce) {
    server->script().setRefuseConnections(true);
    auto refused = connect();
    // The TCP connect itself has to succeed here: waitForClose() returns false for a client
    // without a socket.
    EXPECT_TRUE(refused->waitForClose());
    // Lifted after the close was seen, so the first connection was handled under the old setting.
    server->script().setRefuseConnections(false);
    auto accepted = connect();
    EXPECT_TRUE(accepted->request(checkVersion));
}

}  // namespace
