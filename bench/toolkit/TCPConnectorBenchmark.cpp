/*
 * Measures how fast KTTCPConnector hands over framed messages. The benchmark thread plays the
 * remote peer: it writes a burst of 256 frames to a loopback socket, then sleeps until the
 * connector's delegate has counted them. The delegate and the loop share one frame counter,
 * guarded by a mutex and signalled through a condition variable.
 */
#include "platform/log/Log.h"
#include "protocol/runtime/FramePrefix.h"
#include "toolkit/KTTCPConnector.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using ombrel::protocol::FramePrefix;

// Reads varint-framed messages and counts them.
class CountingFramer : public KTTCPConnectorDelegate {
  public:
    void tcpConnectorDidConnect(KTTCPConnector&) override {}
    // Takes at most one frame a call and returns without counting when a frame isn't complete. The
    // count therefore relies on the connector calling again while bytes remain.
    void tcpConnectorDidReadData(KTTCPConnector& connector,
                                 std::span<const std::uint8_t> data) override {
        KTTCPConnector::Bytes peeked;
        std::span<const std::uint8_t> head = data;
        if (!FramePrefix::complete(head, peeked, [&](std::size_t count) {
                return connector.getFirstBytesOfLength(count);
            })) {
            return;
        }
        const FramePrefix prefix = FramePrefix::read(head, FramePrefix::kMaximumLength);
        // The read covers prefix and payload together: 16 bytes of payload have a one-byte varint,
        // so 17 are asked for, while 256 need two and make 258. An empty result means no frame was
        // taken.
        if (prefix.status != FramePrefix::Status::Complete ||
            connector.readMessageOfSize(prefix.size + prefix.length).empty()) {
            return;
        }
        std::lock_guard lock(mutex);
        ++frames;
        changed.notify_all();
    }
    void tcpConnectorDidDisconnectWithError(KTTCPConnector&, const platform::Error&) override {}
    void tcpConnectorDidDisconnect(KTTCPConnector&) override {}

    std::mutex mutex;
    std::condition_variable changed;
    long frames = 0;
};

// The port is left at zero, so the system picks one and getsockname() reads it back. The caller
// owns the returned descriptor.
int listenOnLoopback(int* port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 1);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *port = ntohs(address.sin_port);
    return fd;
}

// Frames of a given payload size, a whole batch sent in one write, through a
// real loopback connection: what a burst of pushes costs the receiving side.
void receiveFrameBursts(benchmark::State& state) {
    platform::log::setDefaultSinksEnabled(false);
    const auto payloadSize = static_cast<std::size_t>(state.range(0));
    constexpr int kFramesPerBurst = 256;

    int port = 0;
    const int listener = listenOnLoopback(&port);
    KTTCPConnector connector;
    auto framer = std::make_shared<CountingFramer>();
    connector.setDelegate(framer);
    platform::Error error;
    connector.openConnectionToEndPoint(KTIPEndPoint("127.0.0.1", port), std::chrono::seconds(5),
                                       &error);
    // The kernel completes the handshake for a listening socket, so the connector can connect
    // before this accept() runs on the same thread.
    const int peer = ::accept(listener, nullptr, nullptr);

    const std::string frame = FramePrefix::frame(std::string(payloadSize, 'p'));
    std::string burst;
    for (int i = 0; i < kFramesPerBurst; ++i) {
        burst += frame;
    }

    long expected = 0;
    for (auto _ : state) {
        expected += kFramesPerBurst;
        for (std::size_t sent = 0; sent < burst.size();) {
            sent += static_cast<std::size_t>(
                ::send(peer, burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL));
        }
        // The counter is never reset, so the target is cumulative: the third burst waits for 768
        // frames. Waiting here also keeps bursts from overlapping.
        std::unique_lock lock(framer->mutex);
        framer->changed.wait(lock, [&] { return framer->frames >= expected; });
    }
    state.SetItemsProcessed(expected);
    // The prefixes count as well: 256 frames of 16 bytes make 4352 bytes a burst.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));

    connector.closeConnection();
    ::close(peer);
    ::close(listener);
}
// Real time, because the benchmark thread sleeps while the frames are received and its CPU time
// would miss that.
BENCHMARK(receiveFrameBursts)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();

}  // namespace
