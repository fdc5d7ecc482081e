#pragma once

#include "platform/error/Error.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/DemoVoice.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace asio {
class io_context;
}

namespace ombrel::server {

// How far the server's side of a participant's master peer connection has come.
enum class MasterConnectionState {
    Absent,       // no master connection for this participant
    Negotiating,  // the offer is being answered, or ICE has not started checking
    Checking,
    Connected,
    Disconnected,
    Failed,
    Closed,
};

struct MasterConnectionStatus {
    MasterConnectionState state = MasterConnectionState::Absent;
    // 0..32767: the peak of the last 100 ms received from the participant.
    unsigned int inputLevel = 0;
};

// The media of one conference: the server's own end of each participant's master
// peer connection, over a device of its own. Made for a conference when the first
// join that carries an offer arrives; used on the server's io thread only, and never
// blocks it: the engine's work runs elsewhere and its results come back as posts.
class ConferenceMedia {
  public:
    using Answered = std::function<void(std::optional<OMConferenceJoinedResponse::Answer> answer,
                                        platform::Error error)>;

    // Error codes of `kErrorDomain`.
    static constexpr int kBadOffer = 1;      // the offer cannot be parsed or answered
    static constexpr int kEngineFailed = 2;  // the engine could not start or answer in time
    static constexpr std::string_view kErrorDomain = "ConferenceMediaErrorDomain";

    virtual ~ConferenceMedia() = default;

    // Makes the master connection of `userId` for `offer` (replacing one it has) and
    // calls `answered` once, on the server's io thread, with the answer and the
    // gathered candidates or with the error. Not called once the media is destroyed.
    virtual void answerMasterOffer(const std::string& userId,
                                   const OMJoinConferenceRequest::Offer& offer,
                                   Answered answered) = 0;
    // Closes the master connection of `userId`, if any.
    virtual void closeMaster(const std::string& userId) = 0;
    virtual MasterConnectionStatus masterStatus(const std::string& userId) const = 0;

    // The demonstration's voices. Makes the peer connection of the voice `voiceId`
    // (replacing one it has) that answers `offer`, the offer of the demonstration's
    // user to that voice, and sends the voice's own signal; `answered` as above.
    // The offer travels in the master offer's form: it has the same two fields.
    virtual void answerVoiceOffer(const std::string& voiceId, const DemoVoice& voice,
                                  const OMJoinConferenceRequest::Offer& offer,
                                  Answered answered) = 0;
    // Absent when the voice has no peer connection.
    virtual MasterConnectionStatus voiceStatus(const std::string& voiceId) const = 0;
};

// Makes the media of each conference that needs one. Held by the session server; it
// outlives every media it made.
class ConferenceMediaMaker {
  public:
    virtual ~ConferenceMediaMaker() = default;

    // `serverContext` is the server's io_context, where answers are posted.
    virtual std::unique_ptr<ConferenceMedia> makeMedia(asio::io_context& serverContext,
                                                       const std::string& conferenceId) = 0;
    // Called once the server's thread has ended: finishes the release of every media
    // made so far, so nothing more is posted to the server's io_context.
    virtual void stop() = 0;
};

}  // namespace ombrel::server
