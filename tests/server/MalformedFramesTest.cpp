/*
 * Feeds the server broken, random and unknown input over raw connections and checks that it goes
 * on serving. What the sending connection may expect differs: a bad frame must close it, random
 * bytes may have any effect on it, and a well-formed frame with unknown fields must leave its
 * session usable. Each test ends with an ordinary request that only a working server can answer.
 */
#include "protocol/runtime/FramePrefix.h"
#include "tests/server/ServerFixture.h"

#include <random>

namespace {

using ombrel::protocol::FramePrefix;
using ombrel::testing::ServerFixture;

class MalformedFramesTest : public ServerFixture {
  protected:
    void SetUp() override {
        // Set before the base SetUp, so the cap is in place when the fixture sets up; the 4097
        // used below is one byte over it.
        settings.maxFrameSize = 4096;
        ServerFixture::SetUp();
    }

    // The server still answers a fresh client.
    void expectServerAlive() {
        auto client = connect();
        auto version = client->request(
            [](OMRequest& r) { r.MutableExtension(OMRequestRoot::check_version_request); });
        ASSERT_TRUE(version);
        EXPECT_TRUE(version->HasExtension(OMResponseRoot::version_checked_response));
    }
};

TEST_F(MalformedFramesTest, BadFramesCloseOnlyTheirConnection) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Read as base-128 varints, the first prefix runs past the five bytes that 32 bits can need,
    // and the second carries 5 x 7 = 35 set bits. The third frame announces 4097 bytes but sends
    // 64, so the close has to come from the prefix alone. The fourth is framed correctly, but its
    // three bytes are an unfinished varint to the protobuf parser.
    const Case cases[] = {
        {"prefix of six bytes", std::string("\x80\x80\x80\x80\x80\x01", 6)},
        {"prefix above 32 bits", std::string("\xff\xff\xff\xff\x7f", 5)},
        {"frame above the cap", FramePrefix::write(4097) + std::string(64, 'x')},
        {"body that is no message", FramePrefix::frame(std::string("\xff\xff\xff", 3))},
    };
    // Logged in before the bad frames, so its later answer shows that an open session outlived
    // them.
    auto bystander = loggedIn(kAliceLogin, kAlicePassword);
    for (const auto& c : cases) {
        auto client = connect();
        client->sendBytes(c.bytes);
        EXPECT_TRUE(client->waitForClose()) << c.name;
    }
    auto still = bystander->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_own_profile_request); });
    EXPECT_TRUE(still && still->HasExtension(OMResponseRoot::own_profile_loaded_response));
}

TEST_F(MalformedFramesTest, RandomBytesNeverBringTheServerDown) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(1, 600);
    for (int round = 0; round < 200; ++round) {
        auto client = connect();
        std::string bytes;
        // Half of the rounds start with a valid frame, so the garbage hits a live session.
        if (round % 2 == 0) {
            OMClientMessageDown message;
            message.mutable_request()->set_message_id(1);
            message.mutable_request()->MutableExtension(OMRequestRoot::check_version_request);
            bytes = FramePrefix::frame(message.SerializeAsString());
        }
        int count = length(random);
        for (int i = 0; i < count; ++i) {
            bytes.push_back(static_cast<char>(byte(random)));
        }
        // No outcome is checked per round, since random bytes may also read as the start of a
        // longer frame; the client then goes away at once.
        client->sendBytes(bytes);
    }
    expectServerAlive();
}

TEST_F(MalformedFramesTest, ValidFramesWithGarbagePayloadsAreAnswered) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    auto client = loggedIn(kBobLogin, kBobPassword);
    // Requests whose payloads are unknown extensions or unknown fields still get an
    // answer or are dropped, and the session goes on.
    for (int round = 0; round < 50; ++round) {
        OMClientMessageDown message;
        auto* unknown = message.mutable_request()->mutable_unknown_fields();
        // Fields 19000 to 19049 lie in the range protobuf reserves for itself, so no declared
        // field can clash with them.
        unknown->AddLengthDelimited(19000 + round, std::string(8, static_cast<char>(byte(random))));
        message.mutable_request()->set_message_id(1000 + round);
        client->sendBytes(FramePrefix::frame(message.SerializeAsString()));
    }
    auto own = client->request(
        [](OMRequest& r) { r.MutableExtension(OMRequestRoot::load_own_profile_request); });
    EXPECT_TRUE(own && own->HasExtension(OMResponseRoot::own_profile_loaded_response));
    expectServerAlive();
}

}  // namespace
