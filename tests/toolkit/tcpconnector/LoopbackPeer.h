#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The server end of a test connection: a real listening socket on 127.0.0.1
// that accepts one connection and writes, reads and closes on the test's word.
class LoopbackPeer {
  public:
    using Bytes = std::vector<std::uint8_t>;

    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return port_; }

    // Waits (generously) for the connector's connection; false when none came.
    bool accept();

    void send(const Bytes& bytes);
    void send(const std::string& text) { send(Bytes(text.begin(), text.end())); }

    // Reads until the client closes its side; everything it wrote.
    Bytes receiveUntilEndOfStream();

    // Closes the accepted connection: the client sees the end of the stream.
    void closeConnection();

    // A port on which nothing listens: connects to it are refused at once.
    static int closedPort();

  private:
    int listener_ = -1;
    int connection_ = -1;
    int port_ = 0;
};

// A listener whose accept queue is full, so the SYN of a further connect gets
// no answer and that connect can only end by its time-out.
class SilentListener {
  public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    // Whether the queue could be filled here (it can on Linux).
    bool saturated() const { return saturated_; }

  private:
    int listener_ = -1;
    std::vector<int> fillers_;
    int port_ = 0;
    bool saturated_ = false;
};
