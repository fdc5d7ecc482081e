#pragma once

#include "Media/bridge/OmbrelMediaDelegate.h"
#include "platform/audio/AudioDeviceModule.h"
#include "platform/audio/AudioDeviceModuleFactory.h"
#include "platform/webrtc/PeerConnectionFactory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class AudioSettings;

namespace ombrel {
class AudioManager;
class Connections;
class FactoryOwner;
class StreamOwner;
class WrappedConnectionObserver;
}  // namespace ombrel

// The media API's door to the media library and the media glue: one bridge per
// started conference audio session. It owns the audio manager with its spatial
// mixer, the peer-connection factory, the connection set with one connection per
// peer id (the master connection to the conference server under the local user's
// own id) and the local stream with its one audio track. What the library reports
// reaches the delegate through the two observer classes; the operations report
// failure only by their result and log nothing of their own.
//
// Callers are the request executor's queue and the main thread. Connections are
// made and closed under one lock of the bridge's, which the library's threads
// never take, so holding it across a library call cannot deadlock.
class OmbrelMedia {
  public:
    // Device index to the device's unique id, or its name when the id is empty.
    using Devices = std::map<std::int32_t, std::string>;

    // What the platform leaves open: the audio backend, or a device given outright
    // (it wins; tests give a virtual one), and where candidates may come from.
    struct Platform {
        platform::audio::AudioDeviceSettings device;
        std::shared_ptr<platform::audio::AudioDeviceModule> deviceModule;
        platform::webrtc::NetworkSettings network;
    };

    static constexpr const char* kStreamLabel = "stream_label";
    static constexpr const char* kTrackLabel = "audio_label";
    // The platform kind the audio manager and the audio options are made for: desktop.
    static constexpr int kPlatformKind = 1;

    // Null when the audio device, the engine or the local stream cannot be made.
    // Null settings stand for the defaults over the default STUN server; settings
    // without STUN settings mean no STUN server. The settings are read only here.
    static std::unique_ptr<OmbrelMedia> create(const std::string& localPeer,
                                               const std::shared_ptr<AudioSettings>& settings,
                                               const Platform& platform = {});
    virtual ~OmbrelMedia();
    OmbrelMedia(const OmbrelMedia&) = delete;
    OmbrelMedia& operator=(const OmbrelMedia&) = delete;

    std::weak_ptr<OmbrelMediaDelegate> delegate() const;
    // Given to every observer made from now on.
    void setDelegate(std::weak_ptr<OmbrelMediaDelegate> delegate);

    // False when the connection cannot be made, or when the peer has one already
    // (that one stays).
    virtual bool createConnectionWithPeer(const std::string& peerId, bool isMaster);
    virtual bool hasConnectionWithPeer(const std::string& peerId) const;
    // Releases the peer's connection, its observer and its mixer source.
    virtual bool closeConnectionWithPeer(const std::string& peerId);
    // The outcome arrives later through the delegate.
    virtual bool createOfferForPeer(const std::string& peerId);
    virtual bool createAnswerForPeer(const std::string& peerId);
    // Records the SSRC for the peer, then hands the description over; false when
    // a text is empty, the peer has no connection or the text does not parse.
    virtual bool setDescriptionForPeer(const std::string& peerId, std::uint32_t ssrc,
                                       const std::string& type, const std::string& sdp);
    // False when the peer has no connection, the m-line index does not fit 32 bits,
    // or the candidate does not parse or is refused.
    virtual bool setCandidateForPeer(const std::string& peerId, const std::string& sdpMid,
                                     std::int64_t sdpIndex, const std::string& sdp);
    virtual bool setPositionForPeer(const std::string& peerId, double angle, double position);
    virtual bool setPositionForPeer(const std::string& peerId, double angle, double position,
                                    float gain);
    virtual bool setGain(float gain, const std::string& peerId);
    virtual void setMute(bool mute);
    virtual void setAudioOptions(bool noiseSuppression, bool agc, bool echoControl,
                                 bool typingDetection);
    // -1 on failure.
    virtual int getLocalVuMeter();
    virtual int getVuMeterForPeer(const std::string& peerId);
    // Empty when the list cannot be read.
    virtual Devices getRecordingDevices();
    virtual Devices getPlayoutDevices();
    virtual bool setRecordingDevice(std::int32_t index);
    virtual bool setPlayoutDevice(std::int32_t index);
    virtual void setCodecQuality(int quality);
    virtual bool needSwitchToPstn() const { return false; }
    // Clears the delegate; connections stay, and their observers keep the delegate
    // they were made with.
    virtual void stop();

    // What every peer connection is made with: all ICE transports and the one STUN
    // server of the settings.
    platform::webrtc::RTCConfiguration configuration() const;
    // For tests and diagnostics; null on a bridge that was not set up.
    ombrel::Connections* connections() const { return connections_.get(); }
    ombrel::AudioManager* audioManager() const { return audioManager_.get(); }

  protected:
    // A bridge over nothing, on which every operation fails: the base of bridges
    // that tests script.
    OmbrelMedia();

  private:
    bool setUp(const AudioSettings& settings, const Platform& platform);
    // `type`: "offer" or "answer".
    bool createDescriptionForPeer(const std::string& peerId, const std::string& type);

    mutable std::mutex mutex_;  // the delegate, the observers, making and closing connections
    std::weak_ptr<OmbrelMediaDelegate> delegate_;
    std::shared_ptr<ombrel::AudioManager> audioManager_;
    std::unique_ptr<ombrel::FactoryOwner> factory_;
    std::shared_ptr<ombrel::Connections> connections_;
    std::unique_ptr<ombrel::StreamOwner> stream_;
    std::map<std::string, std::shared_ptr<ombrel::WrappedConnectionObserver>> observers_;
    std::string stunHost_;
    std::int64_t stunPort_ = 0;
};
