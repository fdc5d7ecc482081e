#pragma once

#include "core/connection-control/ConnectionController.h"
#include "core/handlers/LoginSettings.h"
#include "core/services/WebCookieStore.h"
#include "requests/Request.pb.h"
#include "server/RequestJournal.h"
#include "tests/core/session/support/ConnectionRecorder.h"
#include "tests/core/support/CoreFixture.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

// Counts the clears of the web cookies, in place of the shell's web view.
class CountingCookieStore final : public WebCookieStore {
  public:
    void deleteAllCookies() override { ++clears; }
    std::atomic<int> clears{0};
};

// The core fixture with the stand-in also listening on a second loopback address,
// short log-in waits, a cookie store that counts, and a recorder as the log-in
// screen and as the background-reconnection delegate.
class LogInFixture : public CoreFixture {
  private:
    class TokenFollower;
    void followSessionTokens();
    std::shared_ptr<TokenFollower> tokenFollower_;

  protected:
    static constexpr const char* kSecondHost = "127.0.0.2";

    void SetUp() override {
        serverSettings.secondHost = kSecondHost;
        loginSettings->externalLoginTimeout = std::chrono::seconds(3);
        container().registerInstance(loginSettings);
        container().registerInstance(cookies);
        container().bind<WebCookieStore, CountingCookieStore>();
        CoreFixture::SetUp();
        controller()->setBackgroundReconnectionDelegate(background);
        followSessionTokens();
    }

    // Every scenario ends with the check that no secret reached a log line or a file.
    void TearDown() override {
        expectNoSecretInLogsOrFiles();
        CoreFixture::TearDown();
    }

    // The passwords, their digests, every session token seen on the bus or sent, and
    // `accessTokens`: none may stand in the log capture or in any file under the
    // test's configuration and cache folders.
    void expectNoSecretInLogsOrFiles();

    std::shared_ptr<ConnectionController> controller() { return object<ConnectionController>(); }

    // Runs the main queue until the recorder was told the log-in's outcome.
    bool waitForOutcome(const ConnectionRecorder& recorder,
                        std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        return runUntil([&] { return recorder.toldOutcome(); }, patience);
    }

    // Every request of `kind` the stand-in received.
    std::vector<ombrel::server::JournalEntry> received(int kind) {
        return server().journal().entriesOfKind(kind);
    }

    // Access tokens the scenario handed over.
    std::vector<std::string> accessTokens;
    std::shared_ptr<LoginSettings> loginSettings = std::make_shared<LoginSettings>();
    std::shared_ptr<CountingCookieStore> cookies = std::make_shared<CountingCookieStore>();
    std::shared_ptr<ConnectionRecorder> screen = std::make_shared<ConnectionRecorder>();
    std::shared_ptr<ConnectionRecorder> background = std::make_shared<ConnectionRecorder>();
};

}  // namespace ombrel::testing
