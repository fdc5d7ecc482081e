/*
 * Runs one audio peer connection on the engine. Descriptions and candidates arrive as text, are
 * parsed into engine objects and handed to pc_, and outcomes return through one-shot adapters to
 * the caller's observers. Added streams become RTP senders, kept in senders_ by stream id; the
 * send settings pick one sender, read its parameters, change them and write them back. Engine
 * events pass through Observer, which holds the user's observer weakly. Create must succeed before
 * other methods are used, since they call pc_ unchecked. mutex_ guards senders_ and sendCodec_ and
 * is not held across engine calls.
 */
#include "platform/webrtc/PeerConnectionImpl.h"

#include "api/jsep.h"
#include "api/make_ref_counted.h"
#include "api/rtp_transceiver_interface.h"
#include "pc/session_description.h"
#include "platform/webrtc/MediaStreamImpl.h"

#include <strings.h>

namespace platform::webrtc {
namespace {

// Opus accepts these bit rates; its frames are 20 ms.
constexpr int kOpusMinBitrate = 6000;
constexpr int kOpusMaxBitrate = 510000;

// Copies an engine description into plain text and type, so the result does not depend on the
// engine's object. Null, which the engine returns while no description is set, becomes nullopt.
std::optional<SessionDescription> describe(const ::webrtc::SessionDescriptionInterface* d) {
    if (d == nullptr) {
        return std::nullopt;
    }
    SessionDescription description{::webrtc::SdpTypeToString(d->GetType()), {}};
    d->ToString(&description.sdp);
    return description;
}

// Null when the type is not one the engine knows, such as "offer" or "answer", or when the SDP
// text does not parse. The last argument would receive the parse error; callers here only learn
// that it failed.
std::unique_ptr<::webrtc::SessionDescriptionInterface> parse(const SessionDescription& d) {
    auto type = ::webrtc::SdpTypeFromString(d.type);
    if (!type) {
        return nullptr;
    }
    return ::webrtc::CreateSessionDescription(*type, d.sdp, nullptr);
}

// Collects the SSRCs of the audio sections in the order they appear. One stream may list several
// and all are kept; a section that announces none adds nothing.
std::vector<std::uint32_t> audioSsrcs(const ::webrtc::SessionDescriptionInterface& d) {
    std::vector<std::uint32_t> ssrcs;
    if (d.description() == nullptr) {
        return ssrcs;
    }
    for (const auto& content : d.description()->contents()) {
        const auto* media = content.media_description();
        if (media == nullptr || media->type() != cricket::MEDIA_TYPE_AUDIO) {
            continue;
        }
        for (const auto& stream : media->streams()) {
            ssrcs.insert(ssrcs.end(), stream.ssrcs.begin(), stream.ssrcs.end());
        }
    }
    return ssrcs;
}

class CreateObserverAdapter : public ::webrtc::CreateSessionDescriptionObserver {
  public:
    explicit CreateObserverAdapter(
        std::shared_ptr<platform::webrtc::CreateSessionDescriptionObserver> observer)
        : observer_(std::move(observer)) {}

    void OnSuccess(::webrtc::SessionDescriptionInterface* desc) override {
        // The engine passes ownership of desc with this call, so it has to be freed here even when
        // nobody is listening.
        std::unique_ptr<::webrtc::SessionDescriptionInterface> owned(desc);
        // Moving the member out leaves it null: a repeated callback would do nothing, and our
        // observer is released when this call ends, not when the engine drops the adapter.
        auto observer = std::move(observer_);
        if (observer) {
            observer->OnSuccess(*describe(owned.get()));
        }
    }

    void OnFailure(::webrtc::RTCError error) override {
        auto observer = std::move(observer_);
        if (observer) {
            observer->OnFailure(error.message());
        }
    }

  private:
    std::shared_ptr<platform::webrtc::CreateSessionDescriptionObserver> observer_;
};

// Hands the outcome of a set-description call to our observer, once.
class SetOutcome {
  public:
    explicit SetOutcome(std::shared_ptr<SetSessionDescriptionObserver> observer)
        : observer_(std::move(observer)) {}

    void complete(::webrtc::RTCError error) {
        // The member is emptied before the call, which is what makes the report happen once at
        // most.
        auto observer = std::move(observer_);
        if (!observer) {
            return;
        }
        if (error.ok()) {
            observer->OnSuccess();
        } else {
            observer->OnFailure(error.message());
        }
    }

  private:
    std::shared_ptr<SetSessionDescriptionObserver> observer_;
};

// The engine has separate completion interfaces for local and remote descriptions, so there are
// two adapters, both passing the result to a SetOutcome.
class SetLocalAdapter : public ::webrtc::SetLocalDescriptionObserverInterface {
  public:
    explicit SetLocalAdapter(std::shared_ptr<platform::webrtc::SetSessionDescriptionObserver> o)
        : adapter_(std::move(o)) {}
    void OnSetLocalDescriptionComplete(::webrtc::RTCError error) override {
        adapter_.complete(std::move(error));
    }

  private:
    SetOutcome adapter_;
};

class SetRemoteAdapter : public ::webrtc::SetRemoteDescriptionObserverInterface {
  public:
    explicit SetRemoteAdapter(std::shared_ptr<platform::webrtc::SetSessionDescriptionObserver> o)
        : adapter_(std::move(o)) {}
    void OnSetRemoteDescriptionComplete(::webrtc::RTCError error) override {
        adapter_.complete(std::move(error));
    }

  private:
    SetOutcome adapter_;
};

// Translated case by case, so our enum does not have to share the engine's numbering. A value
// outside the listed ones is reported as new.
IceGatheringState gatheringState(::webrtc::PeerConnectionInterface::IceGatheringState state) {
    switch (state) {
        case ::webrtc::PeerConnectionInterface::kIceGatheringNew:
            return IceGatheringState::kIceGatheringNew;
        case ::webrtc::PeerConnectionInterface::kIceGatheringGathering:
            return IceGatheringState::kIceGatheringGathering;
        case ::webrtc::PeerConnectionInterface::kIceGatheringComplete:
            return IceGatheringState::kIceGatheringComplete;
    }
    return IceGatheringState::kIceGatheringNew;
}

IceConnectionState connectionState(::webrtc::PeerConnectionInterface::IceConnectionState state) {
    using S = ::webrtc::PeerConnectionInterface;
    switch (state) {
        case S::kIceConnectionNew:
            return IceConnectionState::kIceConnectionNew;
        case S::kIceConnectionChecking:
            return IceConnectionState::kIceConnectionChecking;
        case S::kIceConnectionConnected:
            return IceConnectionState::kIceConnectionConnected;
        case S::kIceConnectionCompleted:
            return IceConnectionState::kIceConnectionCompleted;
        case S::kIceConnectionFailed:
            return IceConnectionState::kIceConnectionFailed;
        case S::kIceConnectionDisconnected:
            return IceConnectionState::kIceConnectionDisconnected;
        case S::kIceConnectionClosed:
        // kIceConnectionMax marks the end of the engine's enum and is not a state; it shares the
        // closed result with any unlisted value.
        case S::kIceConnectionMax:
            break;
    }
    return IceConnectionState::kIceConnectionClosed;
}

SignalingState signalingState(::webrtc::PeerConnectionInterface::SignalingState state) {
    using S = ::webrtc::PeerConnectionInterface;
    switch (state) {
        case S::kStable:
            return SignalingState::kStable;
        case S::kHaveLocalOffer:
            return SignalingState::kHaveLocalOffer;
        case S::kHaveLocalPrAnswer:
            return SignalingState::kHaveLocalPrAnswer;
        case S::kHaveRemoteOffer:
            return SignalingState::kHaveRemoteOffer;
        case S::kHaveRemotePrAnswer:
            return SignalingState::kHaveRemotePrAnswer;
        case S::kClosed:
            break;
    }
    return SignalingState::kClosed;
}

// A receiver can belong to several streams or to none. With ids {"a", "b"} the result is "a"; with
// no ids it is the receiver's own id, so the observer still gets a name.
std::string streamIdOf(const ::webrtc::RtpReceiverInterface& receiver) {
    auto ids = receiver.stream_ids();
    return ids.empty() ? receiver.id() : ids.front();
}

}  // namespace

// The engine's observer of one connection, forwarding to ours while it exists.
class PeerConnectionImpl::Observer final : public ::webrtc::PeerConnectionObserver {
  public:
    explicit Observer(std::weak_ptr<platform::webrtc::PeerConnectionObserver> observer)
        : observer_(std::move(observer)) {}

    void OnSignalingChange(::webrtc::PeerConnectionInterface::SignalingState state) override {
        // lock() gives a strong reference that keeps the observer alive for the length of the
        // call. Once the observer is gone, events are dropped. The other callbacks follow the same
        // pattern.
        if (auto o = observer_.lock()) {
            o->OnSignalingChange(signalingState(state));
        }
    }
    // The engine's interface requires this method; data channels play no part in an audio
    // connection.
    void OnDataChannel(rtc::scoped_refptr<::webrtc::DataChannelInterface>) override {}
    void OnRenegotiationNeeded() override {
        if (auto o = observer_.lock()) {
            o->OnRenegotiationNeeded();
        }
    }
    void OnIceConnectionChange(
        ::webrtc::PeerConnectionInterface::IceConnectionState state) override {
        if (auto o = observer_.lock()) {
            o->OnIceConnectionChange(connectionState(state));
        }
    }
    void OnIceGatheringChange(::webrtc::PeerConnectionInterface::IceGatheringState state) override {
        if (auto o = observer_.lock()) {
            o->OnIceGatheringChange(gatheringState(state));
        }
    }
    void OnIceCandidate(const ::webrtc::IceCandidateInterface* candidate) override {
        // The candidate is copied into a plain value, with its SDP line written by ToString, so
        // our observer never handles the engine's object.
        platform::webrtc::IceCandidate value{
            candidate->sdp_mid(), candidate->sdp_mline_index(), {}};
        candidate->ToString(&value.sdp);
        if (auto o = observer_.lock()) {
            o->OnIceCandidate(value);
        }
    }
    // Called per transceiver, so a stream that carries two audio tracks is announced twice under
    // the same id.
    void OnTrack(rtc::scoped_refptr<::webrtc::RtpTransceiverInterface> transceiver) override {
        auto receiver = transceiver->receiver();
        if (receiver->media_type() != cricket::MEDIA_TYPE_AUDIO) {
            return;
        }
        if (auto o = observer_.lock()) {
            o->OnAddStream(streamIdOf(*receiver));
        }
    }
    void OnRemoveTrack(rtc::scoped_refptr<::webrtc::RtpReceiverInterface> receiver) override {
        if (auto o = observer_.lock()) {
            o->OnRemoveStream(streamIdOf(*receiver));
        }
    }

  private:
    std::weak_ptr<platform::webrtc::PeerConnectionObserver> observer_;
};

PeerConnectionImpl::PeerConnectionImpl(std::shared_ptr<FactoryCore> core)
    : core_(std::move(core)) {}

PeerConnectionImpl::~PeerConnectionImpl() {
    // pc_ is null when Create was refused by the engine. Otherwise closing and releasing it here,
    // before the members are destroyed, matters because the engine holds a bare pointer to
    // observer_.
    if (pc_) {
        pc_->Close();
        pc_ = nullptr;
    }
}

std::shared_ptr<PeerConnectionImpl> PeerConnectionImpl::Create(
    std::shared_ptr<FactoryCore> core, const RTCConfiguration& configuration,
    std::weak_ptr<PeerConnectionObserver> observer, Error* error) {
    ::webrtc::PeerConnectionInterface::RTCConfiguration config;
    // Under Unified Plan each track has its own media section and transceiver, which is what
    // AddTrack, OnTrack and GetSenders work with here.
    config.sdp_semantics = ::webrtc::SdpSemantics::kUnifiedPlan;
    // The cast relies on our enum having the same numbers as the engine's, from kNone = 0 to kAll
    // = 3; reordering either would silently change the policy.
    config.type =
        static_cast<::webrtc::PeerConnectionInterface::IceTransportsType>(configuration.type);
    for (const IceServer& server : configuration.servers) {
        ::webrtc::PeerConnectionInterface::IceServer iceServer;
        for (const std::string& url : server.urls) {
            // rfind with position 0 is a prefix test. "stun::19302" and a bare "stun:" are
            // skipped, while "stun:host:19302" is kept.
            if (url.rfind("stun::", 0) == 0 || url == "stun:") {
                continue;  // no host: no STUN server wanted
            }
            iceServer.urls.push_back(url);
        }
        // The engine rejects a configuration with a server that has no URLs, so an entry whose
        // URLs were all skipped is left out as a whole.
        if (iceServer.urls.empty()) {
            continue;
        }
        iceServer.username = server.username;
        iceServer.password = server.password;
        config.servers.push_back(std::move(iceServer));
    }

    // The wrapper and its Observer are built before the engine's connection, because the engine
    // needs the observer's address at creation and keeps it without owning it.
    std::shared_ptr<PeerConnectionImpl> connection(new PeerConnectionImpl(core));
    connection->observer_ = std::make_unique<Observer>(std::move(observer));
    ::webrtc::PeerConnectionDependencies dependencies(connection->observer_.get());
    auto result = core->factory->CreatePeerConnectionOrError(config, std::move(dependencies));
    if (!result.ok()) {
        setError(error, Error(kWebRtcErrorDomain, WebRtcError::PeerConnectionRefused,
                              std::string("Cannot create a peer connection: ") +
                                  result.error().message()));
        return nullptr;
    }
    connection->pc_ = result.MoveValue();
    return connection;
}

bool PeerConnectionImpl::AddStream(const std::shared_ptr<MediaStream>& stream) {
    if (!stream) {
        return false;
    }
    for (const auto& track : stream->GetAudioTracks()) {
        auto impl = std::dynamic_pointer_cast<AudioTrackImpl>(track);
        if (!impl) {
            // Returning here, or on a refusal below, leaves the tracks already added in place.
            // They are recorded under the stream's id, so RemoveStream can take them off.
            return false;
        }
        // The stream's id travels with the track and is how the remote side groups tracks into
        // streams.
        auto sender = pc_->AddTrack(impl->get(), {stream->id()});
        if (!sender.ok()) {
            return false;
        }
        std::lock_guard lock(mutex_);
        // One entry is kept per track, so a stream with two tracks has two senders under the same
        // key.
        senders_.emplace(stream->id(), sender.MoveValue());
    }
    return true;
}

void PeerConnectionImpl::RemoveStream(const std::shared_ptr<MediaStream>& stream) {
    if (!stream) {
        return;
    }
    // Senders are taken out of the map under the lock but removed from the engine after it is
    // released, so a callback set off by the removal can use this object without blocking on
    // mutex_. A second call for the same stream finds an empty range and does nothing.
    std::vector<rtc::scoped_refptr<::webrtc::RtpSenderInterface>> removed;
    {
        std::lock_guard lock(mutex_);
        auto [first, last] = senders_.equal_range(stream->id());
        for (auto it = first; it != last; ++it) {
            removed.push_back(it->second);
        }
        senders_.erase(first, last);
    }
    for (auto& sender : removed) {
        pc_->RemoveTrackOrError(sender);
    }
}

void PeerConnectionImpl::CreateOffer(std::shared_ptr<CreateSessionDescriptionObserver> observer) {
    // The temporary reference lives until the call returns, and by then the engine has taken its
    // own. The adapter therefore survives until the result is delivered. CreateAnswer works the
    // same way.
    pc_->CreateOffer(rtc::make_ref_counted<CreateObserverAdapter>(std::move(observer)).get(),
                     ::webrtc::PeerConnectionInterface::RTCOfferAnswerOptions());
}

void PeerConnectionImpl::CreateAnswer(std::shared_ptr<CreateSessionDescriptionObserver> observer) {
    pc_->CreateAnswer(rtc::make_ref_counted<CreateObserverAdapter>(std::move(observer)).get(),
                      ::webrtc::PeerConnectionInterface::RTCOfferAnswerOptions());
}

bool PeerConnectionImpl::SetLocalDescription(
    std::shared_ptr<SetSessionDescriptionObserver> observer,
    const SessionDescription& description) {
    // Parsing comes first, so a false return means that the engine was not called and the observer
    // will stay silent. After this point failures reach the observer instead.
    auto parsed = parse(description);
    if (!parsed) {
        return false;
    }
    pc_->SetLocalDescription(std::move(parsed),
                             rtc::make_ref_counted<SetLocalAdapter>(std::move(observer)));
    return true;
}

bool PeerConnectionImpl::SetRemoteDescription(
    std::shared_ptr<SetSessionDescriptionObserver> observer,
    const SessionDescription& description) {
    auto parsed = parse(description);
    if (!parsed) {
        return false;
    }
    // The channels exist before the engine reports the streams, so that a stream's
    // observer finds its channel by SSRC.
    core_->voiceEngine->channels()->BindRemoteSsrcs(audioSsrcs(*parsed), weak_from_this());
    // The move empties parsed, so the SSRCs have to be read from it before this call.
    pc_->SetRemoteDescription(std::move(parsed),
                              rtc::make_ref_counted<SetRemoteAdapter>(std::move(observer)));
    return true;
}

bool PeerConnectionImpl::AddIceCandidate(const IceCandidate& candidate) {
    // CreateIceCandidate returns a bare pointer that the caller owns, hence the unique_ptr; the
    // engine only borrows the candidate below.
    std::unique_ptr<::webrtc::IceCandidateInterface> parsed(::webrtc::CreateIceCandidate(
        candidate.sdp_mid, candidate.sdp_mline_index, candidate.sdp, nullptr));
    if (!parsed) {
        return false;
    }
    // The engine refuses candidates while no remote description is set, so SetRemoteDescription
    // has to come first.
    return pc_->AddIceCandidate(parsed.get());
}

std::optional<SessionDescription> PeerConnectionImpl::local_description() const {
    return describe(pc_->local_description());
}

std::optional<SessionDescription> PeerConnectionImpl::remote_description() const {
    return describe(pc_->remote_description());
}

IceGatheringState PeerConnectionImpl::ice_gathering_state() const {
    return gatheringState(pc_->ice_gathering_state());
}

IceConnectionState PeerConnectionImpl::ice_connection_state() const {
    return connectionState(pc_->ice_connection_state());
}

void PeerConnectionImpl::Close() {
    // pc_ is kept after closing, so the getters can still be called; the destructor's second Close
    // has no further effect.
    pc_->Close();
}

// Picks the sender that the send settings act on. With several senders in the map it is whichever
// comes first there, not necessarily the first one added. The search through the engine's senders
// covers a connection with no added stream, where applying a remote offer can have created an
// audio sender.
rtc::scoped_refptr<::webrtc::RtpSenderInterface> PeerConnectionImpl::audioSender() const {
    {
        std::lock_guard lock(mutex_);
        if (!senders_.empty()) {
            return senders_.begin()->second;
        }
    }
    for (auto& sender : pc_->GetSenders()) {
        if (sender->media_type() == cricket::MEDIA_TYPE_AUDIO) {
            return sender;
        }
    }
    return nullptr;
}

bool PeerConnectionImpl::SetSendActive(bool active) {
    auto sender = audioSender();
    if (!sender) {
        return false;
    }
    // The engine accepts SetParameters only with parameters from a recent GetParameters on the
    // same sender, so they are fetched anew for each change and never cached.
    auto parameters = sender->GetParameters();
    if (parameters.encodings.empty()) {
        return false;
    }
    // Switches sending on or off through the first encoding, without a new offer and answer.
    parameters.encodings[0].active = active;
    return sender->SetParameters(parameters).ok();
}

bool PeerConnectionImpl::SetSendCodec(const CodecInst& codec) {
    auto sender = audioSender();
    if (!sender) {
        return false;
    }
    auto parameters = sender->GetParameters();
    if (parameters.encodings.empty()) {
        return false;
    }
    bool negotiated = false;
    for (const auto& c : parameters.codecs) {
        // Codec names compare without regard to case, so "OPUS" matches "opus", but the clock rate
        // must match as well.
        if (strcasecmp(c.name.c_str(), codec.plname) == 0 && c.clock_rate == codec.plfreq) {
            negotiated = true;
        }
    }
    // Only negotiated Opus with 20 ms frames passes: at plfreq 48000 pacsize must be 48000 / 50 =
    // 960 samples. Both ends of the bit-rate range are accepted.
    if (!negotiated || strcasecmp(codec.plname, "opus") != 0 ||
        codec.pacsize != codec.plfreq / 50 || codec.rate < kOpusMinBitrate ||
        codec.rate > kOpusMaxBitrate) {
        return false;
    }
    // This sets an upper limit for the encoder, not a fixed rate.
    parameters.encodings[0].max_bitrate_bps = codec.rate;
    if (!sender->SetParameters(parameters).ok()) {
        return false;
    }
    std::lock_guard lock(mutex_);
    // Stored only once the sender has accepted the change, so a refused codec leaves the earlier
    // one for GetSendCodec to report.
    sendCodec_ = codec;
    return true;
}

bool PeerConnectionImpl::GetSendCodec(CodecInst& codec) const {
    {
        // This lock must end before audioSender() is called, because that method takes mutex_
        // itself.
        std::lock_guard lock(mutex_);
        if (!sendCodec_) {
            return false;
        }
        // codec is already overwritten when a later check returns false, so callers may use it
        // only after true.
        codec = *sendCodec_;
    }
    // The rate as the sender holds it, not as it was asked for.
    auto sender = audioSender();
    if (!sender) {
        return false;
    }
    auto parameters = sender->GetParameters();
    // Without a bit-rate limit on the sender there is no rate to report, and the call returns
    // false.
    if (parameters.encodings.empty() || !parameters.encodings[0].max_bitrate_bps) {
        return false;
    }
    codec.rate = *parameters.encodings[0].max_bitrate_bps;
    return true;
}

}  // namespace platform::webrtc
