#pragma once

#include "Media/engine/AudioDevice.h"
#include "Media/engine/AudioOptions.h"
#include "Media/engine/ConnectionOwner.h"
#include "platform/webrtc/VoiceEngine.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ombrel {

class AudioManager;

// The media bridge's peer connections by peer id, and where the client talks to
// the voice engine directly. The master connection carries the microphone to the
// conference (its channel only sends, with the chosen codec); every other peer's
// channel is played through the spatial mixer.
//
// The map is reached from the bridge's callers and from the engine's signalling
// thread (a stream added), so it has a lock of its own; that lock is a leaf, held
// only to read or change the map, never across a call into the engine or the mixer.
class Connections {
  public:
    explicit Connections(platform::webrtc::VoiceEngine* engine);
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    void setAudioManager(std::weak_ptr<AudioManager> manager);
    void setAudioOptions(bool ns, bool agc, int echoMode, bool typing, int kind);
    AudioOptions audioOptions() const;

    // Keeps the owner already registered under the id, if any.
    void addPeer(const std::string& peerId, std::shared_ptr<ConnectionOwner> owner);
    std::shared_ptr<ConnectionOwner> findOwner(const std::string& peerId) const;
    void setSsrc(const std::string& peerId, std::uint32_t ssrc);
    void onStreamAdded(const std::string& peerId);
    bool closeConnection(const std::string& peerId);
    // Closes every connection; the first step of tearing a conference down.
    void closeAll();
    void updateAudioOptions();

    bool setCodecQuality(int quality);
    int codecQuality() const { return quality_.load(); }
    bool codecSet() const { return codecSet_.load(); }

    void setMute(bool mute);
    int localVuMeter();
    int peerVuMeter(const std::string& peerId);
    int recordingDevices(std::vector<AudioDevice>& out);
    int playoutDevices(std::vector<AudioDevice>& out);
    int setRecordingDevice(int index);
    int setPlayoutDevice(int index);
    bool needSwitchToPstn() const { return false; }

  private:
    enum class Direction { Recording, Playout };

    std::shared_ptr<ConnectionOwner> masterOwner() const;
    int applyEchoControl(int echoMode);
    int listDevices(Direction direction, std::vector<AudioDevice>& out);

    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<ConnectionOwner>> peers_;
    platform::webrtc::VoiceEngine* engine_;
    std::weak_ptr<AudioManager> audioManager_;
    std::atomic<int> quality_;
    AudioOptions options_;
    std::atomic<bool> codecSet_{false};
    const bool isacFlag_ = false;  // a switch nothing turns on
};

}  // namespace ombrel
