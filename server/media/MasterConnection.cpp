/*
 * Takes one master offer through to its answer as a chain of steps on the worker: apply the offer,
 * create the answer, set it, gather candidates, reply. The engine's observers and the timer lead
 * back to these steps, and stage_ tells each whether it is still wanted. Success, failure and
 * timeout all end in complete(), which hands out the result once. The connection lives on after
 * that, reporting its ICE state to the board until close().
 */
#include "server/media/MasterConnection.h"

#include "platform/log/Log.h"
#include "server/ConferenceMedia.h"

#include <cstdlib>

namespace ombrel::server {

namespace webrtc = platform::webrtc;

namespace {

constexpr std::string_view kTag = "ConferenceMedia";

// Runs `step` on the worker if the connection is still there and open.
template <typename Step>
void postStep(asio::io_context& worker, std::weak_ptr<MasterConnection> connection, Step step) {
    // The weak pointer is locked only when the step runs, so a queued step does not prolong the
    // connection's life, while a running one keeps it alive to its end. Whether the connection is
    // closed is left to the step to check.
    asio::post(worker, [connection = std::move(connection), step = std::move(step)]() mutable {
        if (auto self = connection.lock()) {
            step(*self);
        }
    });
}

// The first SSRC that an "a=ssrc:" line of `sdp` announces; 0 for none.
std::uint32_t announcedSsrc(const std::string& sdp) {
    constexpr std::string_view kAttribute = "a=ssrc:";
    auto at = sdp.find(kAttribute);
    if (at == std::string::npos) {
        return 0;
    }
    // strtoul stops at the first character that is not a digit: "a=ssrc:1234 cname:x" gives 1234.
    // A value without leading digits gives 0, the same as no line at all.
    return static_cast<std::uint32_t>(
        std::strtoul(sdp.c_str() + at + kAttribute.size(), nullptr, 10));
}

MasterConnectionState stateOf(webrtc::IceConnectionState state) {
    using Ice = webrtc::IceConnectionState;
    switch (state) {
        case Ice::kIceConnectionNew:
            return MasterConnectionState::Negotiating;
        case Ice::kIceConnectionChecking:
            return MasterConnectionState::Checking;
        // Completed follows Connected in ICE once the checks are over; for the board both mean
        // that the media path works.
        case Ice::kIceConnectionConnected:
        case Ice::kIceConnectionCompleted:
            return MasterConnectionState::Connected;
        case Ice::kIceConnectionDisconnected:
            return MasterConnectionState::Disconnected;
        case Ice::kIceConnectionFailed:
            return MasterConnectionState::Failed;
        case Ice::kIceConnectionClosed:
            return MasterConnectionState::Closed;
    }
    return MasterConnectionState::Negotiating;
}

const char* nameOf(MasterConnectionState state) {
    switch (state) {
        case MasterConnectionState::Absent:
            return "absent";
        case MasterConnectionState::Negotiating:
            return "negotiating";
        case MasterConnectionState::Checking:
            return "checking";
        case MasterConnectionState::Connected:
            return "connected";
        case MasterConnectionState::Disconnected:
            return "disconnected";
        case MasterConnectionState::Failed:
            return "failed";
        case MasterConnectionState::Closed:
            return "closed";
    }
    return "unknown";
}

}  // namespace

// Moves the peer connection's events to the worker, whichever thread they are raised on. It holds
// the connection weakly, since the connection owns the observer.
class MasterConnection::Observer final : public webrtc::PeerConnectionObserver {
  public:
    Observer(asio::io_context& worker, std::weak_ptr<MasterConnection> connection)
        : worker_(worker), connection_(std::move(connection)) {}

    void OnIceCandidate(const webrtc::IceCandidate& candidate) override {
        postStep(worker_, connection_,
                 [candidate](MasterConnection& self) { self.candidateGathered(candidate); });
    }
    void OnIceGatheringChange(webrtc::IceGatheringState state) override {
        // Only the end of gathering matters here; the other gathering states cause no step.
        if (state == webrtc::IceGatheringState::kIceGatheringComplete) {
            postStep(worker_, connection_,
                     [](MasterConnection& self) { self.gatheringCompleted(); });
        }
    }
    void OnIceConnectionChange(webrtc::IceConnectionState state) override {
        postStep(worker_, connection_,
                 [state](MasterConnection& self) { self.iceConnectionChanged(state); });
    }

  private:
    asio::io_context& worker_;
    std::weak_ptr<MasterConnection> connection_;
};

// Brings both outcomes to answerCreated(), with an empty optional standing for failure.
class MasterConnection::CreateObserver final : public webrtc::CreateSessionDescriptionObserver {
  public:
    CreateObserver(asio::io_context& worker, std::weak_ptr<MasterConnection> connection)
        : worker_(worker), connection_(std::move(connection)) {}

    void OnSuccess(const webrtc::SessionDescription& description) override {
        postStep(worker_, connection_,
                 [description](MasterConnection& self) { self.answerCreated(description); });
    }
    // The engine's reason is not kept: it may quote the offer's lines.
    void OnFailure(const std::string&) override {
        postStep(worker_, connection_,
                 [](MasterConnection& self) { self.answerCreated(std::nullopt); });
    }

  private:
    asio::io_context& worker_;
    std::weak_ptr<MasterConnection> connection_;
};

// Serves both the remote and the local description: `step` names the member function to run, which
// gets no value on success and the error text on failure.
class MasterConnection::SetObserver final : public webrtc::SetSessionDescriptionObserver {
  public:
    using Step = void (MasterConnection::*)(const std::optional<std::string>&);

    SetObserver(asio::io_context& worker, std::weak_ptr<MasterConnection> connection, Step step)
        : worker_(worker), connection_(std::move(connection)), step_(step) {}

    void OnSuccess() override {
        postStep(worker_, connection_,
                 [step = step_](MasterConnection& self) { (self.*step)(std::nullopt); });
    }
    void OnFailure(const std::string& error) override {
        postStep(worker_, connection_,
                 [step = step_, error](MasterConnection& self) { (self.*step)(error); });
    }

  private:
    asio::io_context& worker_;
    std::weak_ptr<MasterConnection> connection_;
    Step step_;
};

MasterConnection::MasterConnection(asio::io_context& worker, std::string userId,
                                   const ConferenceMediaSettings& settings,
                                   std::shared_ptr<MasterBoard> board,
                                   std::shared_ptr<MediaCounters> counters)
    : worker_(worker),
      userId_(std::move(userId)),
      settings_(settings),
      board_(std::move(board)),
      counters_(std::move(counters)),
      timer_(worker) {}

MasterConnection::~MasterConnection() {
    // Covers a connection dropped without an explicit close. After an earlier close() this does
    // nothing, which also protects the board entry of a successor with the same user id.
    close();
}

void MasterConnection::answer(webrtc::PeerConnectionFactory& factory,
                              const std::shared_ptr<webrtc::MediaStream>& stream,
                              const OMJoinConferenceRequest::Offer& offer, Done done) {
    done_ = std::move(done);
    // This creates the board entry, which setChannel() later needs to find.
    board_->setState(userId_, MasterConnectionState::Negotiating);
    auto description = webrtc::CreateSessionDescription(offer.session_description().type(),
                                                        offer.session_description().sdp());
    if (!description) {
        fail(ConferenceMedia::kBadOffer, "the offer's session description does not parse");
        return;
    }
    // The leading newline ties the match to the start of a line, so the same text inside another
    // attribute does not count. An offer without audio is refused before any peer connection is
    // made.
    if (description->sdp.find("\nm=audio ") == std::string::npos) {
        fail(ConferenceMedia::kBadOffer, "the offer carries no audio");
        return;
    }
    remoteSsrc_ = announcedSsrc(description->sdp);
    for (const auto& candidate : offer.session_candidates()) {
        if (auto parsed = webrtc::CreateIceCandidate(
                candidate.sdp_mid(), candidate.sdp_mline_index(), candidate.sdp())) {
            // Candidates are kept until the remote description is applied, because the peer
            // connection cannot take them before that. One that does not parse is skipped, and the
            // offer goes on with the rest.
            remoteCandidates_.push_back(std::move(*parsed));
        } else {
            platform::log::warning(kTag, "a candidate of the master offer does not parse");
        }
    }

    // weak_from_this() needs a shared_ptr owner already in place, so answer() cannot be called
    // from the constructor or on a connection held by value.
    observer_ = std::make_shared<Observer>(worker_, weak_from_this());
    webrtc::RTCConfiguration configuration;
    configuration.servers = settings_.iceServers;
    platform::Error error;
    voice_ = factory.GetVoiceEngine();
    peerConnection_ = factory.CreatePeerConnection(configuration, observer_, &error);
    // Counted as soon as it exists, even if adding the stream fails next, because close() takes
    // one off whenever peerConnection_ is set.
    if (peerConnection_) {
        ++counters_->masterConnections;
    }
    if (!peerConnection_ || !peerConnection_->AddStream(stream)) {
        fail(ConferenceMedia::kEngineFailed, "cannot make the master peer connection");
        return;
    }
    // The stage is set before the engine is called, since the steps that follow ignore any result
    // that arrives outside Describing. This one timeout covers applying the offer, creating the
    // answer and setting it.
    stage_ = Stage::Describing;
    arm(settings_.answerTimeout);
    auto applied = std::make_shared<SetObserver>(worker_, weak_from_this(),
                                                 &MasterConnection::remoteDescriptionSet);
    if (!peerConnection_->SetRemoteDescription(applied, *description)) {
        fail(ConferenceMedia::kBadOffer, "the offer's session description does not parse");
    }
}

void MasterConnection::remoteDescriptionSet(const std::optional<std::string>& failure) {
    // A result can arrive after a timeout or close() has moved the stage to Over; it is then
    // dropped.
    if (stage_ != Stage::Describing) {
        return;
    }
    if (failure) {
        fail(ConferenceMedia::kBadOffer, "the offer cannot be applied");
        return;
    }
    for (const auto& candidate : remoteCandidates_) {
        if (!peerConnection_->AddIceCandidate(candidate)) {
            platform::log::warning(kTag, "a candidate of the master offer is refused");
        }
    }
    // The channel that receives the participant's audio is known once the description
    // that announces its stream is applied.
    int channel = -1;
    // An SSRC of 0 means that none was announced, so the lookup is skipped. Without a channel the
    // negotiation still goes on, but MasterBoard::channels() leaves the participant out.
    if (remoteSsrc_ != 0 && voice_->rtp_rtcp()->FindChannelFromSsrc(
                                remoteSsrc_, webrtc::kSsrcReceiving, channel) == 0) {
        board_->setChannel(userId_, channel);
    } else {
        platform::log::warning(kTag, "the master offer announces no audio stream");
    }
    peerConnection_->CreateAnswer(std::make_shared<CreateObserver>(worker_, weak_from_this()));
}

void MasterConnection::answerCreated(const std::optional<webrtc::SessionDescription>& description) {
    if (stage_ != Stage::Describing) {
        return;
    }
    if (!description) {
        fail(ConferenceMedia::kBadOffer, "the offer cannot be answered");
        return;
    }
    // Kept because the reply is put together only in finish(), after the description has been set
    // and gathering has ended or run out of time.
    localAnswer_ = description;
    auto applied = std::make_shared<SetObserver>(worker_, weak_from_this(),
                                                 &MasterConnection::localDescriptionSet);
    if (!peerConnection_->SetLocalDescription(applied, *description)) {
        fail(ConferenceMedia::kEngineFailed, "the answer cannot be set");
    }
}

void MasterConnection::localDescriptionSet(const std::optional<std::string>& failure) {
    if (stage_ != Stage::Describing) {
        return;
    }
    if (failure) {
        fail(ConferenceMedia::kEngineFailed, "the answer cannot be set");
        return;
    }
    stage_ = Stage::Gathering;
    // Gathering may end before this step runs. gatheringCompleted() then only left its flag, so
    // the reply has to be sent from here; otherwise it would wait for the timeout.
    if (gatheringComplete_) {
        finish();
        return;
    }
    arm(settings_.gatheringTimeout);
}

void MasterConnection::candidateGathered(const webrtc::IceCandidate& candidate) {
    // Candidates count from the moment they appear, even while still in Describing. Those that
    // come after the result is settled can no longer be sent and are ignored.
    if (stage_ != Stage::Over) {
        gathered_.push_back(candidate);
    }
}

void MasterConnection::gatheringCompleted() {
    // The flag is set in every stage, but the reply goes out from here only in Gathering; earlier
    // than that, localDescriptionSet() picks the flag up.
    gatheringComplete_ = true;
    if (stage_ == Stage::Gathering) {
        finish();
    }
}

void MasterConnection::iceConnectionChanged(webrtc::IceConnectionState state) {
    // closed_ is tested rather than stage_, because the state keeps changing long after the answer
    // is out. Once closed, setState() would create the removed board entry anew.
    if (closed_) {
        return;
    }
    auto mapped = stateOf(state);
    platform::log::info(kTag, std::string("master connection ") + nameOf(mapped));
    board_->setState(userId_, mapped);
}

void MasterConnection::arm(std::chrono::milliseconds timeout) {
    // Setting a new expiry cancels the wait still pending, so going from Describing to Gathering
    // replaces the first timeout with the second. The cancelled wait ends with an error, which the
    // handler ignores.
    timer_.expires_after(timeout);
    timer_.async_wait([weak = weak_from_this()](asio::error_code error) {
        if (auto self = weak.lock(); self && !error) {
            self->timedOut();
        }
    });
}

void MasterConnection::timedOut() {
    if (stage_ == Stage::Describing) {
        fail(ConferenceMedia::kEngineFailed, "the offer was not answered in time");
    } else if (stage_ == Stage::Gathering) {
        // With 3 candidates gathered the answer goes out with those 3; with none the other side
        // would have nothing to connect to, so the offer fails.
        if (gathered_.empty()) {
            fail(ConferenceMedia::kEngineFailed, "no candidates were gathered in time");
            return;
        }
        platform::log::warning(kTag, "ICE gathering did not end in time; answering with " +
                                         std::to_string(gathered_.size()) + " candidates");
        finish();
    }
}

void MasterConnection::finish() {
    Answer answer;
    // localAnswer_ must hold a value here. Both ways in pass through Gathering, which is reached
    // only after answerCreated() has stored it.
    answer.mutable_session_description()->set_type(localAnswer_->type);
    answer.mutable_session_description()->set_sdp(localAnswer_->sdp);
    for (const auto& candidate : gathered_) {
        auto* added = answer.add_session_candidates();
        added->set_sdp_mid(candidate.sdp_mid);
        added->set_sdp_mline_index(candidate.sdp_mline_index);
        added->set_sdp(candidate.sdp);
    }
    platform::log::info(
        kTag, "master offer answered with " + std::to_string(gathered_.size()) + " candidates");
    complete(std::move(answer), {});
}

void MasterConnection::fail(int code, const std::string& description) {
    complete(std::nullopt,
             platform::Error{std::string(ConferenceMedia::kErrorDomain), code, description});
}

void MasterConnection::complete(std::optional<Answer> answer, platform::Error error) {
    // Over is set at once, so whatever is still on its way from the engine or the timer finds
    // nothing to do. The peer connection stays open: after a success it carries the media, and
    // after a failure the owner closes it.
    stage_ = Stage::Over;
    timer_.cancel();
    // The callback runs as a later step, never inside the call that settled the result. An offer
    // that does not parse fails within answer(), yet `done` is called only after answer() has
    // returned.
    postStep(
        worker_, weak_from_this(),
        [answer = std::move(answer), error = std::move(error)](MasterConnection& self) mutable {
            // The exchange empties done_ before the call, so the callback runs at most once. It
            // also lets the callback close this connection: close() clears done_, while the
            // function being run is held in the local.
            if (auto done = std::exchange(self.done_, nullptr); done && !self.closed_) {
                done(std::move(answer), std::move(error));
            }
        });
}

void MasterConnection::close() {
    if (closed_) {
        return;
    }
    // Set first, so that steps already queued, and any event raised while the peer connection
    // closes, find the connection closed. Dropping done_ means that a caller still waiting gets no
    // reply.
    closed_ = true;
    stage_ = Stage::Over;
    done_ = nullptr;
    timer_.cancel();
    board_->remove(userId_);
    // An offer refused before the peer connection was made leaves this null and was not counted,
    // so there is nothing to take back.
    if (peerConnection_) {
        peerConnection_->Close();
        peerConnection_.reset();
        --counters_->masterConnections;
    }
    // Released after Close(), so the observer is still there for events raised while the peer
    // connection shuts down.
    observer_.reset();
}

}  // namespace ombrel::server
