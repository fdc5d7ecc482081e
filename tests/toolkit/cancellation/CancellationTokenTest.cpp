/*
 * Pins down the behaviour of a cancellation token. Firing sets a flag that stays set, then calls
 * the delegate before fire() returns, if there is a live one. The token refers to delegate and
 * context weakly, so the tests hold the strong references and drop them to see what is left.
 * invalidate() cuts both links but leaves the flag alone.
 */
#include "toolkit/KTCancellationToken.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

class RecordingCancellationDelegate : public KTCancellationTokenDelegate {
  public:
    void cancellationTokenDidFire(KTCancellationToken& token) override {
        fired.push_back(&token);
        // Read inside the callback, because a check after fire() returns could not tell whether
        // the flag was set before or after the call.
        sawCancelled = token.isCancelled();
    }
    std::vector<const KTCancellationToken*> fired;
    bool sawCancelled = false;
};

TEST(CancellationToken, StartsUncancelledWithoutDelegateOrContext) {
    KTCancellationToken token;
    EXPECT_FALSE(token.isCancelled());
    EXPECT_EQ(token.delegate(), nullptr);
    EXPECT_EQ(token.context(), nullptr);
}

TEST(CancellationToken, FireSetsTheFlagThenTellsTheDelegateOncePerFire) {
    KTCancellationToken token;
    auto delegate = std::make_shared<RecordingCancellationDelegate>();
    token.setDelegate(delegate);

    token.fire();
    ASSERT_EQ(delegate->fired.size(), 1u);
    EXPECT_EQ(delegate->fired[0], &token);
    EXPECT_TRUE(delegate->sawCancelled);

    token.fire();
    EXPECT_EQ(delegate->fired.size(), 2u);
}

TEST(CancellationToken, FireWithoutDelegateOrWithOneThatIsGoneOnlySetsTheFlag) {
    KTCancellationToken lonely;
    lonely.fire();
    EXPECT_TRUE(lonely.isCancelled());

    KTCancellationToken orphan;
    auto delegate = std::make_shared<RecordingCancellationDelegate>();
    orphan.setDelegate(delegate);
    // This was the one strong reference, so the delegate is destroyed while the token still refers
    // to it.
    delegate.reset();
    orphan.fire();
    EXPECT_TRUE(orphan.isCancelled());
}

TEST(CancellationToken, InvalidateCutsDelegateAndContextButKeepsTheFlag) {
    KTCancellationToken token;
    auto delegate = std::make_shared<RecordingCancellationDelegate>();
    auto context = std::make_shared<int>(5);
    token.setDelegate(delegate);
    token.setContext(context);
    EXPECT_EQ(token.context(), context);

    token.fire();
    token.invalidate();
    token.fire();

    EXPECT_TRUE(token.isCancelled());
    EXPECT_EQ(token.delegate(), nullptr);
    EXPECT_EQ(token.context(), nullptr);
    // The first fire is counted; the one after invalidate() no longer reaches the delegate.
    EXPECT_EQ(delegate->fired.size(), 1u);
}

TEST(CancellationToken, ContextIsNotKeptAlive) {
    KTCancellationToken token;
    auto context = std::make_shared<int>(5);
    token.setContext(context);
    context.reset();
    EXPECT_EQ(token.context(), nullptr);
}

TEST(CancellationToken, FlagFiredOnOneThreadIsSeenOnAnother) {
    KTCancellationToken token;
    std::thread reader([&] {
        // If the flag did not become visible across threads, this loop would hang the test rather
        // than fail it.
        while (!token.isCancelled()) {
            std::this_thread::yield();
        }
    });
    std::thread firer([&] { token.fire(); });
    firer.join();
    reader.join();
    EXPECT_TRUE(token.isCancelled());
}

}  // namespace
