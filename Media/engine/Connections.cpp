/*
 * Keeps the peers' connections in one locked map and steers the voice engine on their behalf. A
 * peer is added, given its SSRC, and once its stream arrives onStreamAdded finds the channel and
 * either sets the master up for sending or hands the channel to the audio manager. Methods copy an
 * owner, the manager or the options out under mutex_ and work on that copy after unlocking, so
 * calls into the engine never run with the lock held. The quality and the codec flag are atomics
 * outside that lock. Quality and audio options may be set before any stream exists, and
 * onStreamAdded picks them up.
 */
#include "Media/engine/Connections.h"

#include "Media/engine/AudioManager.h"
#include "Media/engine/MediaErrors.h"
#include "Media/engine/SendCodec.h"
#include "Media/engine/Trace.h"

#include <cstdio>

namespace ombrel {
namespace {

namespace webrtc = platform::webrtc;

const char* masterName(bool master) {
    return master ? "Master" : "Not Master";
}

// Only for trace texts; a kind that is neither PC nor desktop reads "Mobile".
const char* deviceKindName(int kind) {
    return kind == kPlatformPC ? "PC" : (kind == kPlatformDesktop ? "Mac" : "Mobile");
}

const char* yesNo(bool value) {
    return value ? "true" : "false";
}

}  // namespace

// The engine pointer is kept raw and never deleted here, so it must stay valid while methods are
// called. Null is accepted: the public methods that need the engine check for it first. The
// quality starts at 5, which the first codec uses unless setCodecQuality came earlier.
Connections::Connections(webrtc::VoiceEngine* engine)
    : engine_(engine), quality_(SendCodec::kDefaultQuality) {}

// Drops the manager first, then the peers. closeAll empties the map directly, so the manager gets
// no releasePeer calls on this path.
Connections::~Connections() {
    trace(TraceLevel::Info, "Delete Media Connections");
    audioManager_.reset();
    closeAll();
}

// Held weakly, so this object doesn't keep the manager alive; each use has to lock the pointer and
// do without a manager when that yields null.
void Connections::setAudioManager(std::weak_ptr<AudioManager> manager) {
    std::lock_guard lock(mutex_);
    audioManager_ = std::move(manager);
}

// Only stores the values. The engine hears of them at the next updateAudioOptions, and the
// platform kind also feeds the codec choice and the device lists. echoControlEnabled is derived
// from the mode, so the two must change together.
void Connections::setAudioOptions(bool ns, bool agc, int echoMode, bool typing, int kind) {
    std::lock_guard lock(mutex_);
    options_.noiseSuppression = ns;
    options_.automaticGainControl = agc;
    options_.echoMode = echoMode;
    options_.echoControlEnabled = echoMode != 0;
    options_.typingDetection = typing;
    options_.platformKind = kind;
}

// Returns a copy taken under the lock, so a caller sees one consistent set even if setAudioOptions
// runs meanwhile.
AudioOptions Connections::audioOptions() const {
    std::lock_guard lock(mutex_);
    return options_;
}

void Connections::addPeer(const std::string& peerId, std::shared_ptr<ConnectionOwner> owner) {
    if (!owner) {
        return;
    }
    // Read before the move below, which can leave owner null.
    bool master = owner->isMaster();
    {
        std::lock_guard lock(mutex_);
        // With an id already taken, try_emplace does not move from owner; the rejected one is then
        // released with the parameter, after the lock is gone.
        peers_.try_emplace(peerId, std::move(owner));
    }
    trace(TraceLevel::Info, "Add %s Peer %s ", masterName(master), peerId.c_str());
}

// The returned shared pointer keeps the owner alive even if another thread closes that peer
// meanwhile. Null for an unknown id.
std::shared_ptr<ConnectionOwner> Connections::findOwner(const std::string& peerId) const {
    std::lock_guard lock(mutex_);
    auto it = peers_.find(peerId);
    return it == peers_.end() ? nullptr : it->second;
}

// A linear walk in id order: with several masters, the one with the smallest id is returned. Null
// when there is none.
std::shared_ptr<ConnectionOwner> Connections::masterOwner() const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, owner] : peers_) {
        if (owner->isMaster()) {
            return owner;
        }
    }
    return nullptr;
}

// Must come before onStreamAdded for the same peer, since the channel is looked up by this SSRC.
// An unknown id is ignored.
void Connections::setSsrc(const std::string& peerId, std::uint32_t ssrc) {
    if (auto owner = findOwner(peerId)) {
        owner->setSsrc(ssrc);
    }
}

// Runs on the engine's signalling thread. Each step depends on the one before: without a channel
// there is nothing to configure, and a failing step returns early, leaving out the later ones and
// the closing trace.
void Connections::onStreamAdded(const std::string& peerId) {
    auto owner = findOwner(peerId);
    if (!owner) {
        return;
    }
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return;
    }
    webrtc::VoEBase* base = engine_->base();
    webrtc::VoECodec* codec = engine_->codec();
    webrtc::VoERTP_RTCP* rtp = engine_->rtp_rtcp();
    // external_media is not used here, only required to exist, as in closeConnection.
    if (base == nullptr || engine_->external_media() == nullptr || codec == nullptr ||
        rtp == nullptr) {
        return;
    }
    int channel = owner->resolveChannel(engine_);
    if (channel == -1) {
        trace(TraceLevel::Error, "Bad channel = -1");
        return;
    }
    if (owner->disableRtcp(rtp) != 0) {
        return;
    }
    // One snapshot serves both the codec choice and the failure text, so the text names the device
    // kind that was really tried.
    const AudioOptions options = audioOptions();
    if (owner->isMaster()) {
        if (!owner->makeSendOnly(base)) {
            return;
        }
        // Loaded once for the same reason: another thread may change quality_ while the codec is
        // being set.
        int quality = quality_.load();
        if (!owner->setSendCodec(codec, quality, options.platformKind, isacFlag_)) {
            trace(TraceLevel::Error, "Unable to Set Default Codec for Device %s with Quality %d",
                  deviceKindName(options.platformKind), quality);
            return;
        }
        // From here on setCodecQuality changes the running codec instead of only storing the
        // number.
        codecSet_ = true;
    } else {
        std::shared_ptr<AudioManager> manager;
        {
            // The lock covers the weak pointer, which setAudioManager may replace. The shared
            // pointer taken from it keeps the manager alive through assignPeer, called after
            // unlocking.
            std::lock_guard lock(mutex_);
            manager = audioManager_.lock();
        }
        if (manager) {
            manager->assignPeer(peerId, channel);
        }
    }
    // Reached for the master and for other peers alike, so each stream set up successfully pushes
    // the current options to the engine again.
    updateAudioOptions();
    trace(TraceLevel::Info, "Add Stream For Peer %s (%s)", peerId.c_str(),
          masterName(owner->isMaster()));
}

bool Connections::closeConnection(const std::string& peerId) {
    auto owner = findOwner(peerId);
    if (!owner) {
        return false;
    }
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return false;
    }
    std::shared_ptr<AudioManager> manager;
    {
        std::lock_guard lock(mutex_);
        manager = audioManager_.lock();
    }
    // The master was never assigned to the manager in onStreamAdded, so there is nothing to
    // release for it.
    if (manager && !owner->isMaster()) {
        manager->releasePeer(peerId);
    }
    if (engine_->external_media() == nullptr) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        peers_.erase(peerId);
    }
    owner.reset();  // closes the peer connection, outside the lock
    trace(TraceLevel::Info, "Close Connection For Peer %s", peerId.c_str());
    return true;
}

// Swapping the map into a local one makes the peers unreachable at once, while their destructors
// run after the lock is released. A second call finds an empty map and does nothing.
void Connections::closeAll() {
    std::map<std::string, std::shared_ptr<ConnectionOwner>> peers;
    {
        std::lock_guard lock(mutex_);
        peers.swap(peers_);
    }
    peers.clear();
}

void Connections::updateAudioOptions() {
    const AudioOptions o = audioOptions();
    trace(TraceLevel::Warning,
          "Update Audio Option for %s with ns:%s typing detection:%s autogain:%s echo canceller:%s",
          o.platformKind < kPlatformMobile ? "Desktop" : "Mobile", yesNo(o.noiseSuppression),
          yesNo(o.typingDetection), yesNo(o.automaticGainControl),
          o.echoMode == 0 ? "false" : (o.echoMode == 1 ? "full" : "mobile"));
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return;
    }
    webrtc::VoEAudioProcessing* processing = engine_->audio_processing();
    // The base interface and its processing module are only checked for presence; the settings go
    // through the processing interface.
    if (processing == nullptr || engine_->base() == nullptr ||
        engine_->base()->audio_processing_module() == nullptr) {
        return;
    }
    processing->SetNsStatus(o.noiseSuppression, webrtc::kNsUnchanged);
    // Typing detection is pushed only for kinds below kPlatformMobile; on the others the engine
    // keeps its own setting.
    if (o.platformKind < kPlatformMobile) {
        processing->SetTypingDetectionStatus(o.typingDetection);
    }
    // The gain configuration is sent only along with switching gain control on. Switching it off
    // leaves the mode as it was.
    if (o.automaticGainControl) {
        processing->SetAgcStatus(true, webrtc::kAgcFixedDigital);
        processing->SetAgcConfig(o.gainControl);
    } else {
        processing->SetAgcStatus(false, webrtc::kAgcUnchanged);
    }
    applyEchoControl(o.echoMode);
    // The canceller is told the device's delay and corrects for drift itself.
    processing->SetDelayOptions(true, true);
}

// Records the mode, then answers with the engine's result, 0 being success. It does not check
// engine_, so the caller must have done so.
int Connections::applyEchoControl(int echoMode) {
    webrtc::VoEAudioProcessing* processing = engine_->audio_processing();
    if (processing == nullptr) {
        return kMediaFailed;
    }
    {
        std::lock_guard lock(mutex_);
        options_.echoMode = echoMode;
        options_.echoControlEnabled = echoMode != 0;
    }
    trace(TraceLevel::Error,
          "WARNING TRICK For Iphone 4: AECM Parameters passed but AEC Full activated");
    // Modes 1 and 2 end in the same engine state. Mode 2, which updateAudioOptions prints as
    // "mobile", also switches on the full canceller in conference mode.
    if (echoMode == 1 || echoMode == 2) {
        trace(TraceLevel::Error, "AEC STATUS Full EcConference == AEC + suppression level high");
        return processing->SetEcStatus(true, webrtc::kEcConference);
    }
    if (echoMode == 0) {
        trace(TraceLevel::Error, "AEC STATUS False AEC & AECM disabled");
        // Both cancellers have to be switched off. If the first call fails the second is not
        // tried, so the first error is what the caller gets.
        int result = processing->SetEcStatus(false, webrtc::kEcAec);
        if (result == 0) {
            result = processing->SetEcStatus(false, webrtc::kEcAecm);
        }
        return result;
    }
    // Other modes leave the engine's canceller as it is and count as success.
    return kMediaOk;
}

bool Connections::setCodecQuality(int quality) {
    auto master = masterOwner();
    if (!master) {
        return false;
    }
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return false;
    }
    webrtc::VoECodec* codec = engine_->codec();
    if (codec == nullptr) {
        return false;
    }
    // A quality out of range would leave the master without a codec: keep the last one.
    if (!SendCodec::isValidQuality(quality)) {
        trace(TraceLevel::Warning, "Send quality %d ignored, keeping %d", quality, quality_.load());
        return false;
    }
    // Stored before the codec check, so a quality chosen ahead of the master's stream is the one
    // onStreamAdded uses. In that case true means remembered, not yet applied.
    quality_ = quality;
    if (!codecSet_.load()) {
        return true;
    }
    return master->reapplySendCodec(codec, quality, audioOptions().platformKind, isacFlag_);
}

void Connections::setMute(bool mute) {
    if (!masterOwner()) {
        trace(TraceLevel::Error, "Unable to Find Master Peer");
        return;
    }
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return;
    }
    webrtc::VoEVolumeControl* volume = engine_->volume_control();
    if (volume == nullptr) {
        return;
    }
    // Channel -1 addresses the microphone input as a whole instead of a single channel. The master
    // is looked up only to make sure something is being sent.
    if (volume->SetInputMute(-1, mute) != 0) {
        trace(TraceLevel::Error, "Unable to Mute Master Signal");
    }
}

int Connections::localVuMeter() {
    if (!masterOwner()) {
        trace(TraceLevel::Error, "Unable to Find Master Peer");
        return kMediaFailed;
    }
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return kMediaFailed;
    }
    webrtc::VoEVolumeControl* volume = engine_->volume_control();
    unsigned int level = 0;
    // The null test comes first and short-circuits the call. Failure is -1, which no level can
    // equal, since levels are unsigned and small.
    if (volume == nullptr || volume->GetSpeechInputLevelFullRange(level) != 0) {
        return kMediaFailed;
    }
    return static_cast<int>(level);
}

int Connections::peerVuMeter(const std::string& peerId) {
    auto owner = findOwner(peerId);
    if (!owner) {
        trace(TraceLevel::Error, "Unable to Find Peer %s", peerId.c_str());
        return kMediaFailed;
    }
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return kMediaFailed;
    }
    webrtc::VoEVolumeControl* volume = engine_->volume_control();
    unsigned int level = 0;
    // Reads the output side, so the level is that of the voice received from this peer, where
    // localVuMeter reads the microphone.
    if (volume == nullptr || volume->GetSpeechOutputLevelFullRange(owner->channel(), level) != 0) {
        return kMediaFailed;
    }
    return static_cast<int>(level);
}

int Connections::recordingDevices(std::vector<AudioDevice>& out) {
    return listDevices(Direction::Recording, out);
}

int Connections::playoutDevices(std::vector<AudioDevice>& out) {
    return listDevices(Direction::Playout, out);
}

// The engine lists the system default first (a "default (" entry without unique
// id), then every device. On a desktop that entry is left out, as it only repeats
// one of the others; a user who never chose follows the default all the same.
int Connections::listDevices(Direction direction, std::vector<AudioDevice>& out) {
    const bool recording = direction == Direction::Recording;
    const int kind = audioOptions().platformKind;
    if (kind == kPlatformMobile || kind == kPlatformSmallMobile) {
        std::fprintf(stderr, "Function %s Not Implemented for Mobile Devices\n",
                     recording ? "GetRecordingDevices" : "GetPlayoutDevices");
        return kMediaFailed;
    }
    if (kind != kPlatformPC && kind != kPlatformDesktop) {
        std::fprintf(stderr, "Device Type Not Supported\n");
        return kMediaFailed;
    }
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return kMediaFailed;
    }
    webrtc::VoEHardware* hardware = engine_->hardware();
    if (hardware == nullptr) {
        return kMediaFailed;
    }
    int count = 0;
    int result = recording ? hardware->GetNumOfRecordingDevices(count)
                           : hardware->GetNumOfPlayoutDevices(count);
    // On kPlatformDesktop entry 0 is the default and is skipped: with a count of 3, entries 1 and
    // 2 are listed. On kPlatformPC all three are.
    const int first = kind == kPlatformDesktop ? 1 : 0;
    // A count of 1 would mean the default entry alone, with no device left to list, so it is
    // reported as a failure.
    if (result == 0 && kind == kPlatformDesktop && count < 2) {
        result = kMediaFailed;
    }
    for (int i = first; result == 0 && i < count; ++i) {
        char name[AudioDevice::kTextSize] = {};
        char id[AudioDevice::kTextSize] = {};
        int read = recording ? hardware->GetRecordingDeviceName(i, name, id)
                             : hardware->GetPlayoutDeviceName(i, name, id);
        if (read != 0) {
            // One unreadable device is left out without failing the whole list, so the indexes in
            // the result may have gaps.
            continue;
        }
        // Forces a terminator, so a text that fills the whole buffer still ends inside it.
        name[AudioDevice::kTextSize - 1] = '\0';
        id[AudioDevice::kTextSize - 1] = '\0';
        // Stores the engine's index i, not the position in the list, because setRecordingDevice
        // and setPlayoutDevice pass their index straight to the engine. Entries are appended; what
        // out already held stays.
        out.push_back(AudioDevice::make(i, name, id));
    }
    if (result != 0) {
        trace(TraceLevel::Error,
              recording ? "Unable to Get Recording Device for %s"
                        : "Unable to Get Playout Device for %s",
              kind == kPlatformPC ? "PC" : "Mac");
    }
    return result;
}

// Expects the engine's own index, as listDevices recorded it; there is no range check here, the
// engine's answer decides.
int Connections::setRecordingDevice(int index) {
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return kMediaFailed;
    }
    webrtc::VoEHardware* hardware = engine_->hardware();
    if (hardware == nullptr) {
        return kMediaFailed;
    }
    if (hardware->SetRecordingDevice(index, webrtc::kStereoBoth) != 0) {
        trace(TraceLevel::Error, "Unable to Set Recording Device for %s",
              audioOptions().platformKind == kPlatformPC ? "PC" : "Mac");
        return kMediaFailed;
    }
    return kMediaOk;
}

int Connections::setPlayoutDevice(int index) {
    if (engine_ == nullptr) {
        trace(TraceLevel::Error, "%s", kNoEngine);
        return kMediaFailed;
    }
    webrtc::VoEHardware* hardware = engine_->hardware();
    if (hardware == nullptr) {
        return kMediaFailed;
    }
    if (hardware->SetPlayoutDevice(index) != 0) {
        trace(TraceLevel::Error, "Unable to Set Playout Device for %s",
              audioOptions().platformKind == kPlatformPC ? "PC" : "Mac");
        return kMediaFailed;
    }
    return kMediaOk;
}

}  // namespace ombrel
