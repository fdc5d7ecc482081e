#pragma once

#include "platform/audio/VirtualAudioDevice.h"
#include "platform/webrtc/PeerConnectionFactory.h"
#include "server/media/ConferenceAudioTransport.h"
#include "server/media/ConferenceMediaSettings.h"
#include "server/media/MasterBoard.h"
#include "server/media/MasterConnection.h"
#include "server/media/MediaCounters.h"

#include <asio.hpp>

#include <map>
#include <memory>
#include <string>

namespace ombrel::server {

// The engine side of one conference's media: a virtual device whose microphone plays
// the configured signal, a factory over it, the local stream of one audio track and
// a master connection per participant. Started by the first offer; every call runs
// on the media worker.
class ConferenceEngine {
  public:
    ConferenceEngine(asio::io_context& worker, ConferenceMediaSettings settings,
                     std::shared_ptr<MasterBoard> board, std::shared_ptr<MediaCounters> counters);
    ~ConferenceEngine();
    ConferenceEngine(const ConferenceEngine&) = delete;
    ConferenceEngine& operator=(const ConferenceEngine&) = delete;

    // `done` is called on the worker, unless the master is closed or the engine
    // released first.
    void answer(const std::string& userId, const OMJoinConferenceRequest::Offer& offer,
                MasterConnection::Done done);
    void closeMaster(const std::string& userId);
    // Closes every master connection and lets go of factory, device and threads.
    void release();

  private:
    bool start(platform::Error* error);

    asio::io_context& worker_;
    const ConferenceMediaSettings settings_;
    std::shared_ptr<MasterBoard> board_;
    std::shared_ptr<MediaCounters> counters_;
    std::shared_ptr<platform::audio::VirtualAudioDevice> device_;
    std::shared_ptr<platform::webrtc::PeerConnectionFactory> factory_;
    std::shared_ptr<ConferenceAudioTransport> transport_;
    std::shared_ptr<platform::webrtc::MediaStream> stream_;
    std::map<std::string, std::shared_ptr<MasterConnection>> masters_;
};

}  // namespace ombrel::server
