#pragma once

#include "server/ConferenceMedia.h"
#include "server/media/ConferenceEngine.h"
#include "server/media/MediaWorker.h"

#include <memory>

namespace ombrel::server {

// A conference's media as the server's io thread sees it: every call is handed to the
// conference's engine on the media worker, and the answers come back as posts to the
// server's io_context.
class EngineConferenceMedia final : public ConferenceMedia {
  public:
    EngineConferenceMedia(asio::io_context& serverContext, std::shared_ptr<MediaWorker> worker,
                          const ConferenceMediaSettings& settings,
                          std::shared_ptr<MediaCounters> counters);
    // Hands the release of the engine to the worker.
    ~EngineConferenceMedia() override;

    void answerMasterOffer(const std::string& userId, const OMJoinConferenceRequest::Offer& offer,
                           Answered answered) override;
    void closeMaster(const std::string& userId) override;
    MasterConnectionStatus masterStatus(const std::string& userId) const override;

  private:
    asio::io_context& serverContext_;
    std::shared_ptr<MediaWorker> worker_;
    std::shared_ptr<MasterBoard> board_;
    std::shared_ptr<ConferenceEngine> engine_;
    // Answers still on their way are dropped once this is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrel::server
