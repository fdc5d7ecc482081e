/*
 * Ties the audio manager, the peer-connection factory, the connection set and one local audio
 * stream into a bridge driven by peer id. create runs setUp once and gives out the bridge only if
 * it succeeded. Calls that concern a connection look up its owner in the connection set and act on
 * that, while positions and gains go to the audio manager. Results come back through observers
 * that carry the delegate as it stood when they were made, so the delegate has to be set before
 * connections and offers.
 */
#include "Media/bridge/OmbrelMedia.h"

#include "Media/bridge/WrappedConnectionObserver.h"
#include "Media/bridge/WrappedSessionObserver.h"
#include "Media/engine/AudioManager.h"
#include "Media/engine/AudioSettings.h"
#include "Media/engine/Connections.h"
#include "Media/engine/FactoryOwner.h"
#include "Media/engine/StreamOwner.h"
#include "platform/webrtc/StunServer.h"

#include <limits>
#include <vector>

namespace {

namespace webrtc = platform::webrtc;

OmbrelMedia::Devices dictionaryOf(int status, const std::vector<ombrel::AudioDevice>& devices) {
    OmbrelMedia::Devices dictionary;
    if (status != 0) {
        return dictionary;
    }
    for (const auto& device : devices) {
        // An entry with index 2, no unique id and the name "USB" becomes {2: "USB"}; of two
        // entries with one index, the later stays.
        dictionary[device.index] = device.uniqueId[0] != '\0' ? device.uniqueId : device.name;
    }
    return dictionary;
}

}  // namespace

std::unique_ptr<OmbrelMedia> OmbrelMedia::create(const std::string&,
                                                 const std::shared_ptr<AudioSettings>& settings,
                                                 const Platform& platform) {
    // The constructor is protected, so make_unique cannot reach it. A bridge whose setUp fails is
    // destroyed here half built, which the destructor's null checks allow for.
    std::unique_ptr<OmbrelMedia> bridge(new OmbrelMedia());
    bool ready = settings ? bridge->setUp(*settings, platform)
                          : bridge->setUp(AudioSettings(std::make_shared<StunSettings>(
                                              webrtc::kDefaultStunHost, webrtc::kDefaultStunPort)),
                                          platform);
    if (!ready) {
        return nullptr;
    }
    return bridge;
}

OmbrelMedia::OmbrelMedia() = default;

bool OmbrelMedia::setUp(const AudioSettings& settings, const Platform& platform) {
    if (auto device = platform.deviceModule) {
        // A given device may arrive initialised; init runs only when it has not been.
        if (!device->initialized() && !device->init(nullptr)) {
            return false;
        }
        audioManager_ = ombrel::AudioManager::create(kPlatformKind, std::move(device));
    } else {
        audioManager_ = ombrel::AudioManager::create(kPlatformKind, platform.device);
    }
    if (!audioManager_) {
        return false;
    }
    auto factory = audioManager_->createPeerConnectionFactory(platform.network);
    if (!factory) {
        return false;
    }
    factory_ = std::make_unique<ombrel::FactoryOwner>(std::move(factory));
    // The engine comes from the factory and goes to the manager and the connection set as a raw
    // pointer, so the destructor frees factory_ after both.
    webrtc::VoiceEngine* engine = factory_->get()->GetVoiceEngine();
    if (engine == nullptr) {
        return false;
    }
    audioManager_->attachVoiceEngine(engine);
    connections_ = std::make_shared<ombrel::Connections>(engine);
    connections_->setAudioManager(audioManager_);
    // The options reach the engine when the first remote stream arrives.
    connections_->setAudioOptions(
        settings.noiseSuppressionEnabled(), settings.automaticGainControlEnabled(),
        settings.echoControlMode(), settings.typingDetectionEnabled(), kPlatformKind);
    if (const auto& stun = settings.stunSettings()) {
        stunHost_ = stun->stunHost();
        stunPort_ = stun->stunPort();
    } else {
        stunPort_ = webrtc::kDefaultStunPort;  // with no host: no STUN server
    }
    // A null source gives a null track, so one test below covers both. The track has to be in the
    // stream before any connection exists, because each connection is given this same stream.
    auto source = factory_->get()->CreateAudioSource();
    auto track = source ? factory_->get()->CreateAudioTrack(kTrackLabel, source) : nullptr;
    auto stream = factory_->get()->CreateLocalMediaStream(kStreamLabel);
    if (!track || !stream || !stream->AddTrack(track)) {
        return false;
    }
    stream_ = std::make_unique<ombrel::StreamOwner>(std::move(stream));
    return true;
}

// The teardown order that lets the device be opened again: connections closed, the
// device left, the manager and the connection set freed, then the local stream and
// last the factory with the library's threads.
OmbrelMedia::~OmbrelMedia() {
    // Each step tests its pointer because setUp may have stopped early, or never run on a bridge
    // made by a derived class.
    if (connections_) {
        connections_->closeAll();
    }
    {
        // Cleared only after closeAll, since the connections refer to these observers weakly and
        // would lose them while still open.
        std::lock_guard lock(mutex_);
        observers_.clear();
    }
    if (audioManager_) {
        audioManager_->shutdown();
    }
    connections_.reset();
    audioManager_.reset();
    stream_.reset();
    factory_.reset();
}

std::weak_ptr<OmbrelMediaDelegate> OmbrelMedia::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_;
}

void OmbrelMedia::setDelegate(std::weak_ptr<OmbrelMediaDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

// The host and port are written only in setUp, before the bridge is handed out, so they are read
// here without the lock. createConnectionWithPeer already holds that lock when it calls this, and
// taking it again would deadlock.
webrtc::RTCConfiguration OmbrelMedia::configuration() const {
    webrtc::RTCConfiguration configuration;
    configuration.type = webrtc::RTCConfiguration::kAll;
    configuration.servers.push_back(
        {{webrtc::StunUri(stunHost_, static_cast<int>(stunPort_))}, "", ""});
    return configuration;
}

bool OmbrelMedia::createConnectionWithPeer(const std::string& peerId, bool isMaster) {
    if (!connections_ || !factory_ || !stream_) {
        return false;
    }
    // Held from the lookup to the last insertion, so two calls for one peer cannot both find it
    // missing and make two connections.
    std::lock_guard lock(mutex_);
    if (connections_->findOwner(peerId)) {
        return false;
    }
    // delegate_ is read directly because the lock is already held; delegate() would lock the same
    // non-recursive mutex again.
    auto observer = ombrel::WrappedConnectionObserver::Create(peerId, connections_, delegate_);
    auto peerConnection = factory_->get()->CreatePeerConnection(configuration(), observer);
    // On failure nothing has been recorded yet: the locals release their references to the
    // connection and its observer, and the peer id stays free for another try.
    if (!peerConnection || !peerConnection->AddStream(stream_->get())) {
        return false;
    }
    connections_->addPeer(peerId,
                          std::make_shared<ombrel::ConnectionOwner>(peerConnection, isMaster));
    observers_[peerId] = std::move(observer);
    return true;
}

bool OmbrelMedia::hasConnectionWithPeer(const std::string& peerId) const {
    return connections_ && connections_->findOwner(peerId) != nullptr;
}

bool OmbrelMedia::closeConnectionWithPeer(const std::string& peerId) {
    if (!connections_) {
        return false;
    }
    std::lock_guard lock(mutex_);
    auto owner = connections_->findOwner(peerId);
    if (!owner) {
        return false;
    }
    // The shared local stream is taken off first, then this function's own reference is dropped,
    // so that it does not keep the connection alive through closeConnection.
    owner->get()->RemoveStream(stream_->get());
    owner.reset();
    bool closed = connections_->closeConnection(peerId);
    if (closed) {
        // The connection is closed: its observer hears nothing more.
        observers_.erase(peerId);
    }
    return closed;
}

bool OmbrelMedia::createOfferForPeer(const std::string& peerId) {
    return createDescriptionForPeer(peerId, "offer");
}

bool OmbrelMedia::createAnswerForPeer(const std::string& peerId) {
    return createDescriptionForPeer(peerId, "answer");
}

bool OmbrelMedia::createDescriptionForPeer(const std::string& peerId, const std::string& type) {
    auto owner = connections_ ? connections_->findOwner(peerId) : nullptr;
    if (!owner) {
        return false;
    }
    // delegate() takes the lock only to copy the pointer, so this call no longer holds it when the
    // library is asked to create the description.
    auto observer = ombrel::WrappedSessionObserver::Create(peerId, owner, delegate(), type);
    if (type == "offer") {
        owner->get()->CreateOffer(std::move(observer));
    } else {
        owner->get()->CreateAnswer(std::move(observer));
    }
    return true;
}

bool OmbrelMedia::setDescriptionForPeer(const std::string& peerId, std::uint32_t ssrc,
                                        const std::string& type, const std::string& sdp) {
    if (peerId.empty() || type.empty() || sdp.empty() || !connections_) {
        return false;
    }
    // The SSRC is recorded before the remote description is applied, because applying it can bring
    // the remote stream, whose channel is found by this SSRC. Nothing here takes it back when a
    // later step fails.
    connections_->setSsrc(peerId, ssrc);
    auto owner = connections_->findOwner(peerId);
    if (!owner) {
        return false;
    }
    auto description = webrtc::CreateSessionDescription(type, sdp);
    if (!description) {
        return false;
    }
    return ombrel::WrappedSessionObserver::Create(peerId, owner, delegate())
        ->SetRemoteDescription(*description);
}

bool OmbrelMedia::setCandidateForPeer(const std::string& peerId, const std::string& sdpMid,
                                      std::int64_t sdpIndex, const std::string& sdp) {
    auto owner = connections_ ? connections_->findOwner(peerId) : nullptr;
    // The range is tested before the cast to int: 4294967296 would otherwise narrow to 0 and name
    // the first m-line.
    if (!owner || sdpIndex < 0 || sdpIndex > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    auto candidate = webrtc::CreateIceCandidate(sdpMid, static_cast<int>(sdpIndex), sdp);
    return candidate && owner->get()->AddIceCandidate(*candidate);
}

bool OmbrelMedia::setPositionForPeer(const std::string& peerId, double angle, double position) {
    return audioManager_ && audioManager_->setPosition(peerId, angle, position);
}

bool OmbrelMedia::setPositionForPeer(const std::string& peerId, double angle, double position,
                                     float gain) {
    return audioManager_ && audioManager_->setPositionAndGain(peerId, angle, position, gain);
}

bool OmbrelMedia::setGain(float gain, const std::string& peerId) {
    return audioManager_ && audioManager_->setGain(peerId, gain);
}

void OmbrelMedia::setMute(bool mute) {
    if (connections_) {
        connections_->setMute(mute);
    }
}

void OmbrelMedia::setAudioOptions(bool noiseSuppression, bool agc, bool echoControl,
                                  bool typingDetection) {
    if (connections_) {
        // The flag becomes mode 1 or 0, in the same parameter that setUp fills with the settings'
        // echo mode.
        connections_->setAudioOptions(noiseSuppression, agc, echoControl ? 1 : 0, typingDetection,
                                      kPlatformKind);
    }
}

int OmbrelMedia::getLocalVuMeter() {
    return connections_ ? connections_->localVuMeter() : -1;
}

int OmbrelMedia::getVuMeterForPeer(const std::string& peerId) {
    return connections_ ? connections_->peerVuMeter(peerId) : -1;
}

OmbrelMedia::Devices OmbrelMedia::getRecordingDevices() {
    std::vector<ombrel::AudioDevice> devices;
    // devices is passed by reference, so the inner call has filled it by the time dictionaryOf
    // reads it, whatever order the arguments are evaluated in.
    return connections_ ? dictionaryOf(connections_->recordingDevices(devices), devices)
                        : Devices{};
}

OmbrelMedia::Devices OmbrelMedia::getPlayoutDevices() {
    std::vector<ombrel::AudioDevice> devices;
    return connections_ ? dictionaryOf(connections_->playoutDevices(devices), devices) : Devices{};
}

bool OmbrelMedia::setRecordingDevice(std::int32_t index) {
    return connections_ && connections_->setRecordingDevice(index) == 0;
}

bool OmbrelMedia::setPlayoutDevice(std::int32_t index) {
    return connections_ && connections_->setPlayoutDevice(index) == 0;
}

void OmbrelMedia::setCodecQuality(int quality) {
    if (connections_) {
        connections_->setCodecQuality(quality);
    }
}

void OmbrelMedia::stop() {
    setDelegate({});
}
