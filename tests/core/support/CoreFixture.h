#pragma once

#include "core/connection/sessions/SessionSettings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/di/Container.h"
#include "platform/error/Error.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "platform/secrets/MemorySecretStore.h"
#include "server/ServerSettings.h"
#include "server/SessionServer.h"
#include "tests/core/support/FixedServerClock.h"
#include "tests/core/support/RecordingRequestDelegate.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ombrel::testing {

// The fixture of the domain tests: one client core wired into a private container
// as the start-up wires it (registerCore), against the stand-in session server on
// free loopback ports. For the length of each test it installs:
// - a headless main queue, run by the test's thread (runUntil);
// - an in-memory secret store (KTKeychainWrapper, and SecretStore in the container);
// - user defaults in a JSON file of a temporary folder, which is also the test's
//   XDG_CONFIG_HOME and XDG_CACHE_HOME (UserDefaults in the container too);
// - the fixed server clock bound as TimerServicing;
// - the log captured and kept off stderr (log()).
// The server has two accounts, alice and bob (kAliceLogin ...).
//
// A derived fixture may change `sessionSettings` or register stand-ins in
// container() before it calls CoreFixture::SetUp(): the first registration of a
// type holds. A test may still change the settings with setResponseTimeout() before
// the first lookup of a session store or handler (the stores copy the settings when
// they are made).
class CoreFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAliceLogin = "alice@example.org";
    static constexpr const char* kAlicePassword = "alice-password";
    static constexpr const char* kAliceId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    static constexpr const char* kBobLogin = "bob@example.org";
    static constexpr const char* kBobPassword = "bob-password";
    static constexpr const char* kBobId = "8A1F3C2B-7D6E-4B5A-9C8D-1E2F3A4B5C6D";

    CoreFixture();
    ~CoreFixture() override;

    void SetUp() override;
    void TearDown() override;

    platform::di::Container& container() { return container_; }
    template <typename T>
    std::shared_ptr<T> object() {
        return container_.object<T>();
    }

    ombrel::server::SessionServer& server() { return *server_; }
    // False when SetUp could not start the stand-in.
    bool hasServer() const { return server_ != nullptr; }
    platform::HeadlessMainQueue& mainQueue() { return mainQueue_.queue(); }
    const platform::log::CaptureSink& log() const { return capture_.sink(); }
    // The fixed clock; none when the fixture did not bind it.
    const std::shared_ptr<FixedServerClock>& serverClock() const { return serverClock_; }
    const std::shared_ptr<platform::defaults::UserDefaults>& defaults() const { return defaults_; }
    const std::shared_ptr<platform::secrets::MemorySecretStore>& secrets() const {
        return secrets_;
    }
    const std::filesystem::path& folder() const { return home_->folder(); }

    // Runs the main queue until `done` holds; false when the patience ran out.
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds patience = std::chrono::seconds(10));
    // Runs the main queue for `period`, whatever comes.
    void runFor(std::chrono::milliseconds period);

    // Logs in as `login` through the connection controller, as the log-in screen
    // does: the version check, the main connection to the server it names, the
    // log-in with the password's digest and the presence; the main queue runs until
    // the controller tells the outcome. False with `error` on failure (domain
    // kLogInFailureDomain, the controller's failure cause as code).
    bool logIn(const std::string& login, const std::string& password, platform::Error* error);
    static constexpr std::string_view kLogInFailureDomain = "LogInFailure";
    // The same on `core`, another client core of the test wired with wireCore.
    bool logInCore(platform::di::Container& core, const std::string& login,
                   const std::string& password, platform::Error* error);
    // Wires `core` as SetUp wires this fixture's own: against the same stand-in,
    // with the same defaults and secrets, and `clock` (when given) as its server
    // clock. For tests of two users, each with a client core of their own.
    void wireCore(platform::di::Container& core, const std::shared_ptr<FixedServerClock>& clock);

    // The wait for a response, for the tests of silence.
    void setResponseTimeout(std::chrono::milliseconds timeout);

    // Connection settings of this core: the stand-in's port, short waits.
    SessionSettings sessionSettings;
    // The stand-in's settings; a derived fixture may change them before SetUp().
    ombrel::server::ServerSettings serverSettings;
    // The media of the stand-in's conferences (none: joins carry no answer); a
    // derived fixture may set it before SetUp().
    std::shared_ptr<ombrel::server::ConferenceMediaMaker> serverMedia;
    // Whether SetUp binds the fixed clock as TimerServicing; a derived fixture that
    // wants the core's own time service clears it before CoreFixture::SetUp().
    bool bindFixedServerClock = true;

  private:
    void startServer();
    void installPlatform();

    platform::ScopedMainQueue mainQueue_;
    platform::log::ScopedCapture capture_;
    std::unique_ptr<TemporaryXdgHome> home_;
    std::shared_ptr<platform::defaults::UserDefaults> defaults_;
    std::shared_ptr<platform::defaults::UserDefaults> previousDefaults_;
    std::shared_ptr<platform::secrets::MemorySecretStore> secrets_;
    std::shared_ptr<platform::secrets::SecretStore> previousSecrets_;
    std::shared_ptr<FixedServerClock> serverClock_;
    std::unique_ptr<ombrel::server::SessionServer> server_;
    platform::di::Container container_;
};

}  // namespace ombrel::testing
