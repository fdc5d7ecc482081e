/*
 * Gathers the secrets a scenario used and has the log and the test's folder searched for them. The
 * fixture's SetUp subscribes the token follower to the bus, and its TearDown runs the search
 * before the core fixture is torn down, while the server's journal can still be read.
 */
#include "tests/core/session/support/LogInFixture.h"

#include "core/connection/events/AuthenticatedMonitorEvent.h"
#include "platform/hex/Hex.h"
#include "tests/server/TestClient.h"
#include "tests/support/SecretScan.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTGUID.h"

#include <mutex>
#include <set>

namespace ombrel::testing {

// Keeps the session token of every log-in, as the bus announces it.
class LogInFixture::TokenFollower final : public KTEventBusDelegate {
  public:
    void eventBus(KTEventBus& /*bus*/, const std::shared_ptr<const KTEvent>& event) override {
        if (auto logIn = std::dynamic_pointer_cast<const AuthenticatedMonitorEvent>(event)) {
            std::lock_guard lock(mutex_);
            tokens_.insert(logIn->sessionToken.string());
        }
    }
    // Returns a copy, so the caller can walk the tokens without holding the lock that eventBus
    // needs.
    std::set<std::string> tokens() const {
        std::lock_guard lock(mutex_);
        return tokens_;
    }

  private:
    mutable std::mutex mutex_;
    std::set<std::string> tokens_;
};

void LogInFixture::followSessionTokens() {
    tokenFollower_ = std::make_shared<TokenFollower>();
    object<KTEventBus>()->addListener(tokenFollower_, AuthenticatedMonitorEvent::classEventType());
}

void LogInFixture::expectNoSecretInLogsOrFiles() {
    std::set<std::string> secrets;
    for (const char* password : {kAlicePassword, kBobPassword}) {
        secrets.insert(password);
        secrets.insert(TestClient::sha1(password));
        // A digest could leak as raw bytes or as hexadecimal text, so both forms are searched for.
        secrets.insert(platform::hex::encode(TestClient::sha1(password)));
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the follower may not exist
    // yet.
    if (tokenFollower_) {
        for (const auto& token : tokenFollower_->tokens()) {
            secrets.insert(token);
        }
    }
    if (hasServer()) {
        for (const auto& entry :
             server().journal().entriesOfKind(OMRequestRoot::kLoginWithTokenRequestFieldNumber)) {
            const std::string& wire =
                entry.request.GetExtension(OMRequestRoot::login_with_token_request).token();
            // The request carries the token as bytes. It is turned into the same text form the
            // follower stores, and bytes that do not convert are skipped.
            if (auto token = KTGUID::guidWithData(wire)) {
                secrets.insert(token->string());
            }
        }
    }
    secrets.insert(accessTokens.begin(), accessTokens.end());

    expectNoSecretInLogOrFiles(secrets, log(), folder());
}

}  // namespace ombrel::testing
