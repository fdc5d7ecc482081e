#pragma once

#include <string>

namespace ombrel::test {

// Moves the process into a network namespace of its own, where only loopback
// exists (and is up), so nothing a test sends can leave the machine. Must run
// while the process has one thread. Set OMBREL_TEST_PRIVATE_NETWORK=0 to stay in
// the machine's namespace (peer connections are then kept to "lo" by their
// settings). False, with the reason, when the kernel refuses.
bool enterPrivateNetwork(std::string* why);

}  // namespace ombrel::test
