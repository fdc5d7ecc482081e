// What the client puts on the wire: message ids, request and push envelopes,
// the keep-alive, the conference pushes, and the server error carried back.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/client/ClientMessageBuilder.h"
#include "core/connection/client/MessageExtensions.h"
#include "core/connection/client/ProtocolVersionReader.h"
#include "core/connection/framing/KeepAlive.h"
#include "core/connection/pushes/PushBuilder.h"
#include "core/connection/requests/ServerResponseError.h"
#include "envelope/ClientError.pb.h"
#include "pushes/PushDown.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/connection/support/Hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using testpeer::hex;

// Checks the sending side without a network: each test builds a message or error in memory and
// inspects it. Payloads are wrapped into requests by MessageExtensions, which stamps an id, and
// ClientMessageBuilder then puts a request or a push into the outer envelope. Ids come from one
// counter shared by the whole process, so the tests compare ids with each other instead of
// expecting fixed values. The version reader is the one part that touches the disk.
TEST(MessageExtensionsTest, IdsAreIncreasingAndUniqueAcrossThreads) {
    const std::int32_t first = MessageExtensions::nextId();
    EXPECT_GE(first, 1);
    EXPECT_EQ(MessageExtensions::nextId(), first + 1);

    constexpr int kThreads = 8;
    constexpr int kPerThread = 1000;
    // Sized before the threads start, so the outer vector does not move while each thread appends
    // to its own inner vector; that is why no lock is needed.
    std::vector<std::vector<std::int32_t>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kPerThread; ++i) {
                taken[t].push_back(MessageExtensions::nextId());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::int32_t> all;
    for (const auto& ids : taken) {
        // is_sorted lets equal neighbours pass; repeats are caught by the set size below, where
        // one duplicate would give 7999 instead of 8000.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(ids.begin(), ids.end());
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
    // first and first + 1 were handed out above, so the smallest id the threads can get is first +
    // 2.
    EXPECT_GT(*all.begin(), first + 1);
}

TEST(MessageExtensionsTest, IdsStayPositiveAndWrapToOne) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {0, 1}, {1, 2}, {kMax - 1, kMax}, {kMax, 1}, {-5, 1}};
    // Tests the successor rule on its own, since the shared counter cannot be driven to its
    // maximum here: 2147483646 gives 2147483647, which gives 1, and a negative value also restarts
    // at 1.
    for (const auto& [last, next] : cases) {
        EXPECT_EQ(MessageExtensions::idAfter(last), next) << last;
    }
}

TEST(MessageExtensionsTest, RequestCarriesAFreshIdAndItsPayload) {
    auto payload = OMLoadAvatarRequest::builder().setPhotoId("photo").build();
    auto one = MessageExtensions::toRequest(*payload, OMRequestRoot::loadAvatarRequest());
    auto two = MessageExtensions::toRequest(*payload, OMRequestRoot::loadAvatarRequest());
    // Holds because nothing else takes an id between the two calls.
    EXPECT_EQ(two->messageId(), one->messageId() + 1);
    ASSERT_TRUE(one->hasExtension(OMRequestRoot::loadAvatarRequest()));
    EXPECT_EQ(one->getExtension(OMRequestRoot::loadAvatarRequest()).photoId(), "photo");
}

TEST(ClientMessageBuilderTest, EnvelopeCarriesOnlyTheRequestOrThePushAndNeverAVersion) {
    auto request = MessageExtensions::toRequest(OMCheckVersionRequest::defaultInstance(),
                                                OMRequestRoot::checkVersionRequest());
    auto down = ClientMessageBuilder::buildWithRequest(*request);
    EXPECT_TRUE(down->hasRequest());
    EXPECT_FALSE(down->hasPushDown());
    EXPECT_FALSE(down->hasProtocolVersion());

    auto pushed = ClientMessageBuilder::buildWithPush(*KeepAlive::forgePushDown());
    EXPECT_TRUE(pushed->hasPushDown());
    EXPECT_FALSE(pushed->hasRequest());
    EXPECT_FALSE(pushed->hasProtocolVersion());
}

TEST(KeepAliveTest, FrameIsTheSevenKeepAliveBytes) {
    // The first byte is the length prefix: 06 counts the six bytes after it, which makes seven in
    // all.
    EXPECT_EQ(hex(KeepAlive::forgeKeepAlive()->encodeDelimited()), "06 12 04 A2 D4 0E 00");
}

TEST(PushBuilderTest, ConferencePushesCarryTheConferenceInWireForm) {
    const KTGUID conference = KTGUID::random();
    auto joined = PushBuilder::conferenceJoined(conference);
    ASSERT_TRUE(joined->hasExtension(OMPushDownRoot::conferenceJoinedPushDown()));
    // The field holds the converted form of the id, so the expected value goes through
    // dataWithGUID too.
    EXPECT_EQ(joined->getExtension(OMPushDownRoot::conferenceJoinedPushDown()).conferenceId(),
              KTGUID::dataWithGUID(conference));
    auto declined = PushBuilder::conferenceDeclined(conference);
    ASSERT_TRUE(declined->hasExtension(OMPushDownRoot::conferenceDeclinedPushDown()));
    EXPECT_EQ(declined->getExtension(OMPushDownRoot::conferenceDeclinedPushDown()).conferenceId(),
              KTGUID::dataWithGUID(conference));
    EXPECT_FALSE(declined->hasExtension(OMPushDownRoot::conferenceJoinedPushDown()));
}

TEST(ServerResponseErrorTest, CarriesTheServerErrorWhoseFirstExtensionIsTheCause) {
    auto cause = OMNotFoundError::builder().setMessage("gone").build();
    auto serverError = OMErrorResponse::builder()
                           .setExtension(OMResponseRoot::notFoundErrorResponse(), cause)
                           .build();
    platform::Error error = ServerResponseError::errorWithServerError(serverError);
    EXPECT_TRUE(error.is(RequestErrorDomain, 130));
    ASSERT_EQ(ServerResponseError::serverError(error), serverError);
    // The raw pointer stays valid because serverError, still held by this test, owns the message
    // it points into.
    const auto* first = ServerResponseError::serverError(error)->getFirstExtension();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetDescriptor(), OMNotFoundError::descriptor());

    // Domain and code alone do not make a server error: with none attached, the lookup gives null.
    EXPECT_EQ(ServerResponseError::serverError(platform::Error("RequestErrorDomain", 130)),
              nullptr);
    EXPECT_EQ(OMErrorResponse::defaultInstance().getFirstExtension(), nullptr);
}

TEST(ProtocolVersionReaderTest, ReadsTheVersionOnceAndKeepsIt) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const auto folder =
        std::filesystem::temp_directory_path() / ("ombrel-version-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto file = folder / "version.properties";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader looks at it.
    std::ofstream(file) << "NAME=client\nVERSION=4.2\n";

    ProtocolVersionReader reader(file);
    EXPECT_EQ(reader.protocolVersion(), "4.2");
    std::ofstream(file) << "VERSION=9.9\n";
    // The file now says 9.9, so 4.2 can only come from the value the reader kept.
    EXPECT_EQ(reader.protocolVersion(), "4.2");
    EXPECT_EQ(ProtocolVersionReader(folder / "missing.properties").protocolVersion(), "");
    std::filesystem::remove_all(folder);
}

}  // namespace
