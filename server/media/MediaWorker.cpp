/*
 * Runs an io_context on its own named thread until stopped; stopping drains the queue there, then
 * runs late arrivals on the calling thread.
 */
#include "server/media/MediaWorker.h"

#include "platform/runloop/ThreadName.h"

namespace ombrel::server {

MediaWorker::MediaWorker()
    : guard_(asio::make_work_guard(context_)), thread_([this] {
          platform::setCurrentThreadName("ServerMedia");
          context_.run();
      }) {}

MediaWorker::~MediaWorker() {
    stop();
}

void MediaWorker::stop() {
    guard_.reset();
    if (thread_.joinable()) {
        thread_.join();
    }
    // A context that ran dry stays stopped; without the restart this run would return at once.
    context_.restart();
    context_.run();
}

}  // namespace ombrel::server
