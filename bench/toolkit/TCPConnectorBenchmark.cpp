#include "platform/log/Log.h"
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

// Reads varint-framed messages and counts them.
class CountingFramer : public KTTCPConnectorDelegate {
  public:
    void tcpConnectorDidConnect(KTTCPConnector&) override {}
    void tcpConnectorDidReadData(KTTCPConnector& connector,
                                 std::span<const std::uint8_t> data) override {
        KTTCPConnector::Bytes prefix(data.begin(), data.end());
        std::size_t length = 0;
        std::size_t used = 0;
        for (std::size_t i = 0; used == 0 && i < 5; ++i) {
            if (i >= prefix.size()) {
                prefix = connector.getFirstBytesOfLength(i + 1);
                if (prefix.size() <= i) {
                    return;
                }
            }
            length |= static_cast<std::size_t>(prefix[i] & 0x7f) << (7 * i);
            used = (prefix[i] & 0x80) != 0 ? 0 : i + 1;
        }
        if (connector.readMessageOfSize(used + length).empty()) {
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
    const int peer = ::accept(listener, nullptr, nullptr);

    std::string burst;
    for (int i = 0; i < kFramesPerBurst; ++i) {
        std::size_t length = payloadSize;
        do {
            burst.push_back(static_cast<char>((length & 0x7f) | (length > 0x7f ? 0x80 : 0)));
            length >>= 7;
        } while (length != 0);
        burst.append(payloadSize, 'p');
    }

    long expected = 0;
    for (auto _ : state) {
        expected += kFramesPerBurst;
        for (std::size_t sent = 0; sent < burst.size();) {
            sent += static_cast<std::size_t>(
                ::send(peer, burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL));
        }
        std::unique_lock lock(framer->mutex);
        framer->changed.wait(lock, [&] { return framer->frames >= expected; });
    }
    state.SetItemsProcessed(expected);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(burst.size()));

    connector.closeConnection();
    ::close(peer);
    ::close(listener);
}
BENCHMARK(receiveFrameBursts)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();

}  // namespace
