// The presence values: their conversions and order, and the presence update through
// its handler on the main session of the stand-in.
#include "core/model/PresenceType.h"
#include "core/requests/ProfileRequests.h"
#include "core/services/MessagingService.h"
#include "requests/Request.pb.h"
#include "tests/core/support/CoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ombrel::testing {
namespace {

TEST(PresenceTypeTest, TextsProtocolStatusesAndSortPositions) {
    struct Case {
        std::int32_t presence;
        const char* text;
        std::int32_t status;  // toPresenceStatus, and toPresenceType of the same number
        std::int32_t position;
    };
    // Away and busy change places between client and protocol: presence 2 is status 3 and presence
    // 3 is status 2. The swap is its own inverse, so one column can serve both directions. The
    // unknown values 7 and -1 fall back to offline in text, status and position.
    for (const Case& row : {Case{0, "Offline", 0, 3}, Case{1, "Available", 1, 0},
                            Case{2, "Away", 3, 1}, Case{3, "Busy", 2, 2}, Case{4, "Hidden", 4, 3},
                            Case{7, "Offline", 0, 3}, Case{-1, "Offline", 0, 3}}) {
        SCOPED_TRACE(row.presence);
        EXPECT_EQ(PresenceType::toString(row.presence), row.text);
        EXPECT_EQ(PresenceType::toPresenceStatus(row.presence), row.status);
        EXPECT_EQ(PresenceType::toPresenceType(row.presence), row.status);
        EXPECT_EQ(PresenceType::orderedForPresence(row.presence), row.position);
    }
}

TEST(PresenceTypeTest, CompareIsAnOrderingInWhichOneSortPositionIsEqual) {
    struct Case {
        std::int32_t a;
        std::int32_t b;
        int expected;
    };
    // The result is the sign of the difference between the sort positions, not between the values:
    // 1 against 3 compares positions 0 and 2 and gives -1, while 1 against 0 compares 0 and 3 and
    // gives -1 too. Offline, hidden and unknown values share position 3 and count as equal.
    for (const Case& row : {Case{1, 3, -1}, Case{3, 1, 1}, Case{3, 3, 0}, Case{2, 3, -1},
                            Case{0, 4, 0}, Case{4, 0, 0}, Case{0, 7, 0}, Case{1, 0, -1}}) {
        EXPECT_EQ(PresenceType::compare(row.a, row.b), row.expected) << row.a << " " << row.b;
    }
    // Antisymmetric over every pair, so a sort with it is well defined.
    const std::vector<std::int32_t> values = {0, 1, 2, 3, 4, 7};
    // The pairs include each value with itself, where the rule can hold only if the result is 0.
    for (std::int32_t a : values) {
        for (std::int32_t b : values) {
            EXPECT_EQ(PresenceType::compare(a, b), -PresenceType::compare(b, a)) << a << " " << b;
        }
    }
    // The values 4, 0 and 7 share the last position, so the expected end "4, 0, 7" is simply their
    // order in the input. That needs a stable sort; std::sort could leave them in another order.
    std::vector<std::int32_t> sorted = {4, 3, 0, 1, 7, 2, 1};
    std::stable_sort(sorted.begin(), sorted.end(), [](std::int32_t a, std::int32_t b) {
        return PresenceType::compare(a, b) < 0;
    });
    EXPECT_EQ(sorted, (std::vector<std::int32_t>{1, 1, 2, 3, 4, 0, 7}));
}

using UpdatePresenceTest = CoreFixture;

TEST_F(UpdatePresenceTest, ClientValuesReachTheMainSessionAsProtocolStatuses) {
    platform::Error error;
    ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    // The single login in the journal tells which connection is the main session; the updates are
    // compared with it below.
    auto logins = server().journal().entriesOfKind(OMRequestRoot::kLoginRequestFieldNumber);
    ASSERT_EQ(logins.size(), 1u);
    const std::uint64_t mainConnection = logins[0].connectionId;

    auto service = object<MessagingService>();
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    const std::vector<std::int32_t> wanted = {0, 1, 2, 3, 4, 7};
    for (std::int32_t presence : wanted) {
        auto request = std::make_shared<UpdatePresenceRequest>();
        request->wantedPresence = presence;
        // The requests are sent one after another without waiting for answers, so the order of the
        // statuses below also shows that they reach the server in the order they were sent.
        service->processAsyncOneWayRequest(request, delegate);
    }
    ASSERT_TRUE(runUntil([&] { return delegate->count() == wanted.size(); }));
    for (const auto& outcome : delegate->outcomes()) {
        EXPECT_TRUE(outcome.succeeded()) << outcome.error->description;
        EXPECT_TRUE(outcome.onMainThread);
        // The request type is the class name without its "Request" ending.
        EXPECT_EQ(outcome.identifier.requestType(), "UpdatePresence");
    }

    auto updates =
        server().journal().entriesOfKind(OMRequestRoot::kUpdatePresenceRequestFieldNumber);
    std::vector<std::int32_t> statuses;
    for (const auto& entry : updates) {
        const auto& update = entry.request.GetExtension(OMRequestRoot::update_presence_request);
        statuses.push_back(update.presence_status());
        EXPECT_EQ(entry.connectionId, mainConnection) << "on the main session";
        EXPECT_EQ(update.timestamp(), FixedServerClock::kDefaultMilliseconds)
            << "stamped on the server's clock";
    }
    // The log-in's own update to available comes first.
    EXPECT_EQ(statuses, (std::vector<std::int32_t>{1, 0, 1, 3, 2, 4, 0}));
    // Sending updates must not cost the connection: it is still open after all of them.
    EXPECT_TRUE(server().journal().isOpen(mainConnection)) << "the main session stays";
}

}  // namespace
}  // namespace ombrel::testing
