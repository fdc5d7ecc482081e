#pragma once

#include "server/ConferenceMedia.h"
#include "server/media/ConferenceMediaSettings.h"
#include "server/media/MediaCounters.h"
#include "server/media/MediaWorker.h"

#include <memory>

namespace ombrel::server {

// The server's media over the WebRTC engine: each conference gets a factory and a
// virtual device of its own, made when its first master offer arrives, and all of
// them are driven from one media worker thread, started with the first conference
// that needs it.
class EngineMediaMaker final : public ConferenceMediaMaker {
  public:
    explicit EngineMediaMaker(ConferenceMediaSettings settings = {});
    ~EngineMediaMaker() override;

    std::unique_ptr<ConferenceMedia> makeMedia(asio::io_context& serverContext,
                                               const std::string& conferenceId) override;
    void stop() override;

    // Conferences whose engine runs, and master connections alive: thread-safe.
    int liveConferences() const { return counters_->conferences.load(); }
    int liveMasterConnections() const { return counters_->masterConnections.load(); }

  private:
    const ConferenceMediaSettings settings_;
    std::shared_ptr<MediaCounters> counters_ = std::make_shared<MediaCounters>();
    std::shared_ptr<MediaWorker> worker_;  // made and stopped on the server's threads in turn
};

}  // namespace ombrel::server
