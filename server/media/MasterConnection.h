#pragma once

#include "platform/error/Error.h"
#include "platform/webrtc/PeerConnectionFactory.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/media/ConferenceMediaSettings.h"
#include "server/media/MasterBoard.h"
#include "server/media/MediaCounters.h"

#include <asio.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::server {

// The server's end of one participant's master peer connection: applies the
// participant's offer and candidates, creates and sets the answer, waits (bounded)
// for the end of ICE gathering and hands over the answer with its candidates. Lives
// on the media worker; the engine's callbacks are posted there.
class MasterConnection : public std::enable_shared_from_this<MasterConnection> {
  public:
    using Answer = OMConferenceJoinedResponse::Answer;
    using Done = std::function<void(std::optional<Answer> answer, platform::Error error)>;

    MasterConnection(asio::io_context& worker, std::string userId,
                     const ConferenceMediaSettings& settings, std::shared_ptr<MasterBoard> board,
                     std::shared_ptr<MediaCounters> counters);
    ~MasterConnection();
    MasterConnection(const MasterConnection&) = delete;
    MasterConnection& operator=(const MasterConnection&) = delete;

    // Starts answering `offer` with a connection that sends `stream`. `done` is
    // posted once to the worker, unless the connection is closed first.
    void answer(platform::webrtc::PeerConnectionFactory& factory,
                const std::shared_ptr<platform::webrtc::MediaStream>& stream,
                const OMJoinConferenceRequest::Offer& offer, Done done);
    // Ends the peer connection; nothing is reported after this.
    void close();

  private:
    class Observer;
    class CreateObserver;
    class SetObserver;
    enum class Stage { Idle, Describing, Gathering, Over };

    void remoteDescriptionSet(const std::optional<std::string>& failure);
    void answerCreated(const std::optional<platform::webrtc::SessionDescription>& description);
    void localDescriptionSet(const std::optional<std::string>& failure);
    void candidateGathered(const platform::webrtc::IceCandidate& candidate);
    void gatheringCompleted();
    void iceConnectionChanged(platform::webrtc::IceConnectionState state);
    void arm(std::chrono::milliseconds timeout);
    void timedOut();
    void finish();
    void fail(int code, const std::string& description);
    void complete(std::optional<Answer> answer, platform::Error error);

    asio::io_context& worker_;
    const std::string userId_;
    const ConferenceMediaSettings settings_;
    std::shared_ptr<MasterBoard> board_;
    std::shared_ptr<MediaCounters> counters_;
    asio::steady_timer timer_;
    Stage stage_ = Stage::Idle;
    bool closed_ = false;
    bool gatheringComplete_ = false;
    Done done_;
    std::uint32_t remoteSsrc_ = 0;
    std::vector<platform::webrtc::IceCandidate> remoteCandidates_;
    std::optional<platform::webrtc::SessionDescription> localAnswer_;
    std::vector<platform::webrtc::IceCandidate> gathered_;
    platform::webrtc::VoiceEngine* voice_ = nullptr;  // the factory's, which outlives this
    std::shared_ptr<Observer> observer_;
    std::shared_ptr<platform::webrtc::PeerConnection> peerConnection_;
};

}  // namespace ombrel::server
