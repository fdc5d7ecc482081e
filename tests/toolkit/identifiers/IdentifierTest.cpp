/*
 * Covers the numbers and GUID texts that identify requests, the type a request derives from its
 * class name, and cancellation. A request builds its identifier on construction, taking a fresh
 * number and a cancellation token. Copies of an identifier share that token, so cancelling through
 * one is seen through the others. The counter is shared by the whole process, so these tests
 * compare numbers with each other and expect no fixed values.
 */
#include "toolkit/KTBaseRequest.h"
#include "toolkit/KTIdentifierFactory.h"
#include "toolkit/KTRequestIdentifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(IdentifierFactory, ConcurrentCallsGetDistinctConsecutiveNumbers) {
    constexpr int kThreads = 8;
    constexpr int kCallsEach = 2000;
    std::vector<std::vector<std::int64_t>> got(kThreads);
    // This draw marks the starting point: 8 threads with 2000 calls each must then receive exactly
    // before + 1 to before + 16000.
    const std::int64_t before = KTIdentifierFactory::nextId();
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread appends only to its own inner vector, and the outer one is sized beforehand,
        // so no lock is needed. The index is captured by value because the loop goes on changing
        // i.
        threads.emplace_back([&got, i] {
            for (int n = 0; n < kCallsEach; ++n) {
                got[i].push_back(KTIdentifierFactory::nextId());
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }

    std::vector<std::int64_t> all;
    for (const auto& numbers : got) {
        // One thread must see its numbers rise, but the threads interleave, so the joined list
        // needs sorting before the check for gaps.
        EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
        all.insert(all.end(), numbers.begin(), numbers.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kCallsEach));
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i], before + 1 + static_cast<std::int64_t>(i));
    }
}

TEST(IdentifierFactory, GuidTextsAreCanonicalUpperCaseAndNeverRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string text = KTIdentifierFactory::createGUIDStringIdentifier();
        ASSERT_EQ(text.size(), 36u);
        for (std::size_t p = 0; p < text.size(); ++p) {
            if (p == 8 || p == 13 || p == 18 || p == 23) {
                EXPECT_EQ(text[p], '-');
            } else {
                // isxdigit accepts lower case too, hence the second test. The casts matter because
                // a negative char is undefined for these functions.
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(text[p])) &&
                            !std::islower(static_cast<unsigned char>(text[p])))
                    << text;
            }
        }
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
}

// The cut falls at the first "Request", so "RequestRequest" is cut at index 0 and gives an empty
// type, not "Request".
TEST(BaseRequest, TypeIsTheClassNameUpToTheFirstRequest) {
    const struct {
        const char* className;
        const char* type;
    } cases[] = {
        {"LoginRequest", "Login"},
        {"LoadOwnProfileRequest", "LoadOwnProfile"},
        {"OneWayRequest", "OneWay"},
        {"RequestBase", ""},
        {"RequestRequest", ""},
        {"Keepalive", "Keepalive"},  // no "Request": the whole name
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KTBaseRequest::typeForClassName(c.className), c.type) << c.className;
    }
}

class LoginRequest : public KTBaseRequest {
  public:
    LoginRequest() : KTBaseRequest("LoginRequest") {}
};

TEST(BaseRequest, EveryRequestHasItsIdentifierFromTheStart) {
    const LoginRequest first;
    const LoginRequest second;
    EXPECT_EQ(first.className(), "LoginRequest");
    EXPECT_EQ(first.getType(), "Login");
    EXPECT_EQ(first.requestIdentifier().requestType(), "Login");
    // Only the order is checked, as other tests in the process may have drawn numbers already.
    EXPECT_GT(second.requestIdentifier().requestId(), first.requestIdentifier().requestId());
    ASSERT_NE(first.requestIdentifier().cancellationToken(), nullptr);
    EXPECT_FALSE(first.requestIdentifier().cancellationToken()->isCancelled());
    EXPECT_FALSE(first.requestIdentifier() == second.requestIdentifier());
}

class CountingDelegate : public KTCancellationTokenDelegate {
  public:
    void cancellationTokenDidFire(KTCancellationToken&) override { ++fired; }
    int fired = 0;
};

TEST(RequestIdentifier, CancelRequestFiresTheTokenSharedByEveryCopy) {
    const KTRequestIdentifier identifier = KTRequestIdentifier::identifierWithType("Login");
    const KTRequestIdentifier copy = identifier;  // what a screen keeps
    auto delegate = std::make_shared<CountingDelegate>();
    // The delegate is set through one copy and the cancel comes through the other, so a count of 1
    // shows that both reach the same token.
    identifier.cancellationToken()->setDelegate(delegate);

    copy.cancelRequest();

    EXPECT_TRUE(identifier.cancellationToken()->isCancelled());
    EXPECT_EQ(delegate->fired, 1);
    EXPECT_TRUE(copy == identifier);
}

TEST(RequestIdentifier, CancelWithoutTokenDoesNothing) {
    KTRequestIdentifier identifier("Login");
    identifier.setCancellationToken(nullptr);
    identifier.cancelRequest();
    EXPECT_EQ(identifier.cancellationToken(), nullptr);
}

}  // namespace
