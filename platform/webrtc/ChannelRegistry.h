#pragma once

#include "api/audio/audio_mixer.h"
#include "platform/webrtc/AudioFrame.h"
#include "platform/webrtc/AudioLevelMeter.h"
#include "platform/webrtc/ChannelSender.h"
#include "platform/webrtc/VoEMediaProcess.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::webrtc {

// The voice engine's channels: one per remote audio stream, keyed by its SSRC.
// The engine hands us every decoding stream as an audio-mixer source; a channel
// comes to life when a remote description announces its SSRC or when its source
// appears, whichever is first. Whoever plays the channels pulls each of them.
//
// The registry's lock is held while a source decodes, as the engine's own mixer
// does, so that a source is never removed in the middle of a pull; processors and
// anything else outside are called after it is released.
class ChannelRegistry : public ::webrtc::AudioMixer {
  public:
    // AudioMixer, called by the engine.
    bool AddSource(Source* source) override;
    void RemoveSource(Source* source) override;
    // Never called while our own transport plays: playout pulls the channels.
    void Mix(std::size_t numberOfChannels, ::webrtc::AudioFrame* frame) override;

    // The remote SSRCs of a peer connection, from its remote description.
    void BindRemoteSsrcs(const std::vector<std::uint32_t>& ssrcs,
                         std::weak_ptr<ChannelSender> sender);
    int FindChannel(std::uint32_t ssrc) const;
    bool RemoteSsrc(int channel, std::uint32_t& ssrc) const;
    bool SetPlaying(int channel, bool playing);
    bool SetReceiving(int channel, bool receiving);
    bool SetRtcp(int channel, bool enabled);
    bool Rtcp(int channel, bool& enabled) const;
    std::shared_ptr<ChannelSender> Sender(int channel) const;
    bool SetProcessor(int channel, std::weak_ptr<VoEMediaProcess> processor);
    bool OutputLevel(int channel, unsigned int& level) const;
    unsigned int OutputLevelOfAll() const;

    int GetAudioFrame(int channel, int sampleRateHz, AudioFrame* frame);

  protected:
    ~ChannelRegistry() override = default;

  private:
    struct Channel {
        int id = -1;
        std::uint32_t ssrc = 0;
        Source* source = nullptr;
        std::weak_ptr<ChannelSender> sender;
        bool playing = true;
        bool receiving = true;
        bool rtcp = true;
        std::weak_ptr<VoEMediaProcess> processor;
        std::shared_ptr<AudioLevelMeter> level = std::make_shared<AudioLevelMeter>();
        ::webrtc::AudioFrame decoded;
    };

    Channel& channelForSsrc(std::uint32_t ssrc);
    Channel* find(int channel);
    const Channel* find(int channel) const;

    mutable std::mutex mutex_;
    std::map<int, Channel> channels_;
    std::map<std::uint32_t, int> bySsrc_;
    int nextId_ = 0;
};

}  // namespace platform::webrtc
