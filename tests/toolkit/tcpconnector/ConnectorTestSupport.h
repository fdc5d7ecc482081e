#pragma once

#include "FramingDelegate.h"
#include "LoopbackPeer.h"
#include "platform/log/Log.h"
#include "toolkit/KTTCPConnector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

// A connector connected to a loopback peer, with the framing delegate.
class ConnectedPair {
  public:
    explicit ConnectedPair(KTTCPConnectorSettings settings = {})
        : connector(std::make_unique<KTTCPConnector>(settings)),
          delegate(std::make_shared<FramingDelegate>()) {
        connector->setDelegate(delegate);
        platform::Error error;
        connector->openConnectionToEndPoint(KTIPEndPoint("127.0.0.1", peer.port()),
                                            std::chrono::seconds(10), &error);
        EXPECT_TRUE(error.domain.empty()) << error.description;
        EXPECT_TRUE(peer.accept());
        EXPECT_EQ(delegate->waitForEvents(1), std::vector<std::string>{"connected"});
    }

    // Best effort, never asserted: gives the connector time to take in what
    // was sent, so that the next write arrives in a read of its own.
    void letConnectorRead(std::size_t bufferedAtLeast) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (connector->readBufferLength() < bufferedAtLeast &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }

    LoopbackPeer peer;
    std::unique_ptr<KTTCPConnector> connector;
    std::shared_ptr<FramingDelegate> delegate;
};

class QuietLog : public ::testing::Test {
  protected:
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
};

inline std::string errorEvent(KTTCPConnectorError code) {
    return "error:" + std::string(KTTCPConnectorErrorDomain) + "/" +
           std::to_string(static_cast<int>(code));
}
