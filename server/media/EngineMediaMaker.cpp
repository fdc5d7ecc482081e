/*
 * Makes the media objects of the conferences, which share one worker and one set of counters; the
 * worker is created on the first request, so stop() has nothing to do when no conference was ever
 * made.
 */
#include "server/media/EngineMediaMaker.h"

#include "server/media/EngineConferenceMedia.h"

namespace ombrel::server {

EngineMediaMaker::EngineMediaMaker(ConferenceMediaSettings settings)
    : settings_(std::move(settings)) {}

EngineMediaMaker::~EngineMediaMaker() {
    stop();
}

std::unique_ptr<ConferenceMedia> EngineMediaMaker::makeMedia(asio::io_context& serverContext,
                                                             const std::string&) {
    if (!worker_) {
        worker_ = std::make_shared<MediaWorker>();
    }
    return std::make_unique<EngineConferenceMedia>(serverContext, worker_, settings_, counters_);
}

void EngineMediaMaker::stop() {
    if (worker_) {
        worker_->stop();
    }
}

}  // namespace ombrel::server
