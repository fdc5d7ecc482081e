// The provider's binding against a scripted loopback server: what its lifecycle
// delegate is told when a new binding comes before an ended connection's close.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/client/ProtobufClient.h"
#include "core/connection/framing/ProtobufConnection.h"
#include "core/connection/framing/ProtobufConnectionDelegate.h"
#include "core/connection/sessions/ClientLifecycleDelegate.h"
#include "core/connection/sessions/SessionProvider.h"
#include "tests/core/connection/support/ScriptedPeer.h"
#include "tests/support/Eventually.h"
#include "tests/support/Gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the provider tells its delegate, in order.
class RecordingLifecycle : public ClientLifecycleDelegate {
  public:
    void clientDidBeginConnectingToEndPoint(const KTIPEndPoint&) override { add("connecting"); }
    void clientDidConnect() override { add("connected"); }
    void clientDidBeginClosingConnection() override { add("closing"); }
    void clientDidCloseConnection() override { add("closed"); }
    void clientDidCloseOnError(const platform::Error& error) override {
        add("closed on error " + error.domain);
    }
    std::vector<std::string> told() const {
        std::lock_guard lock(mutex_);
        return told_;
    }

  private:
    void add(std::string what) {
        std::lock_guard lock(mutex_);
        told_.push_back(std::move(what));
    }
    mutable std::mutex mutex_;  // guards told_
    std::vector<std::string> told_;
};

// Stands between a connection and its client, and holds the close report on the
// socket's thread at a gate: the connection is down, and its client has not heard.
class HeldCloseReport : public ProtobufConnectionDelegate {
  public:
    explicit HeldCloseReport(std::weak_ptr<ProtobufConnectionDelegate> client)
        : client_(std::move(client)) {}
    void protobufConnectionDidReceiveMessage(
        ProtobufConnection& connection,
        const std::shared_ptr<const OMClientMessageUp>& message) override {
        if (auto client = client_.lock()) {
            client->protobufConnectionDidReceiveMessage(connection, message);
        }
    }
    void protobufConnectionDidDisconnectWithError(ProtobufConnection& connection,
                                                  const platform::Error& error) override {
        gate.pass();
        if (auto client = client_.lock()) {
            client->protobufConnectionDidDisconnectWithError(connection, error);
        }
        delivered = true;
    }

    ombrel::testing::Gate gate;
    std::atomic<bool> delivered{false};

  private:
    const std::weak_ptr<ProtobufConnectionDelegate> client_;
};

TEST(SessionProviderTest, BindingBeforeAnEndedConnectionsCloseReportTellsThatCloseFirstAndOnce) {
    testpeer::ScriptedPeer server;
    std::mutex mutex;  // guards the two below
    std::shared_ptr<ProtobufClient> firstClient;
    std::shared_ptr<ProtobufConnection> firstConnection;
    auto provider = SessionProvider::create({}, [&] {
        auto client = ProtobufClient::create([&](const ConnectionConfiguration&) {
            auto connection = ProtobufConnection::create();
            std::lock_guard lock(mutex);
            if (!firstConnection) {
                firstConnection = connection;
            }
            return connection;
        });
        std::lock_guard lock(mutex);
        if (!firstClient) {
            firstClient = client;
        }
        return client;
    });
    auto lifecycle = std::make_shared<RecordingLifecycle>();
    platform::Error error;
    provider->setEndPoint(server.endPoint(), lifecycle, &error);
    ASSERT_FALSE(error.isSet()) << error.description;
    auto peer = server.nextConnection();
    ASSERT_TRUE(peer);

    auto held = std::make_shared<HeldCloseReport>(firstClient);
    firstConnection->setDelegate(held);
    peer->close();
    ASSERT_TRUE(ombrel::testing::eventually([&] { return held->gate.reached(); }));
    ASSERT_FALSE(provider->isBound());

    // A request binds anew while the socket's thread is still on its way.
    provider->setEndPoint(server.endPoint(), lifecycle, &error);
    ASSERT_FALSE(error.isSet()) << error.description;
    ASSERT_TRUE(server.nextConnection());
    const std::string lost = "closed on error " + std::string(ConnectionErrorDomain);
    const std::vector<std::string> expected{"connecting", "connected", lost, "connecting",
                                            "connected"};
    EXPECT_EQ(lifecycle->told(), expected);

    // The held report comes late, for a client the provider has let go.
    held->gate.open();
    ASSERT_TRUE(ombrel::testing::eventually([&] { return held->delivered.load(); }));
    EXPECT_EQ(lifecycle->told(), expected);
    EXPECT_TRUE(provider->isBound());
}

}  // namespace
