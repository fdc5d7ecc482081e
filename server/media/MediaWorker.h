#pragma once

#include <asio.hpp>

#include <thread>

namespace ombrel::server {

// The thread on which the server's media talks to the engine, so that the server's
// io thread never waits for it. Engine callbacks are posted here, and results are
// posted on to the server's io thread.
class MediaWorker {
  public:
    MediaWorker();
    ~MediaWorker();
    MediaWorker(const MediaWorker&) = delete;
    MediaWorker& operator=(const MediaWorker&) = delete;

    asio::io_context& context() { return context_; }

    // Lets the queued work finish and ends the thread; whatever is posted after that
    // runs on the calling thread, by the next stop or by the destructor. Never call it
    // from the worker itself.
    void stop();

  private:
    asio::io_context context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

}  // namespace ombrel::server
