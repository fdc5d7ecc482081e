#pragma once

#include "server/ConferenceMedia.h"
#include "server/media/ConferenceEngine.h"
#include "server/media/MediaWorker.h"

#include <map>
#include <memory>
#include <string>

namespace ombrel::server {

// A conference's media as the server's io thread sees it: every call is handed to the
// conference's engine on the media worker, and the answers come back as posts to the
// server's io_context. Each voice of a demonstration has an engine of its own, made
// with its first offer: one device per voice is what gives each its own signal.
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
    void answerVoiceOffer(const std::string& voiceId, const DemoVoice& voice,
                          const OMJoinConferenceRequest::Offer& offer, Answered answered) override;
    MasterConnectionStatus voiceStatus(const std::string& voiceId) const override;

  private:
    struct VoiceEngine {
        std::shared_ptr<MasterBoard> board;
        std::shared_ptr<ConferenceEngine> engine;
    };

    // `answered` posted to the server's io_context, unless this is gone by then.
    MasterConnection::Done deliverTo(Answered answered);

    asio::io_context& serverContext_;
    std::shared_ptr<MediaWorker> worker_;
    std::shared_ptr<MasterBoard> board_;
    std::shared_ptr<ConferenceEngine> engine_;
    const ConferenceMediaSettings settings_;
    std::shared_ptr<MediaCounters> counters_;
    std::map<std::string, VoiceEngine> voices_;  // by voice id; the io thread's
    // Answers still on their way are dropped once this is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrel::server
