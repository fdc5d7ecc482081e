#include "tests/platform/webrtc/PrivateNetwork.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Before the first test, while the program has one thread, leave the machine's
// network for a namespace with loopback only.
class PrivateNetworkEnvironment final : public testing::Environment {
  public:
    void SetUp() override {
        std::string why;
        if (!ombrel::test::enterPrivateNetwork(&why)) {
            std::fprintf(stderr, "Running on the machine's loopback (no private network: %s)\n",
                         why.c_str());
        }
    }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new PrivateNetworkEnvironment);

}  // namespace
