#pragma once

#include "Media/engine/AudioSettingsDelegate.h"
#include "Media/engine/StunSettings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What a conference's media starts with: four audio-processing switches, the codec
// complexity, a playout device and the STUN server. Read once by the media bridge
// while it is set up, so a change reaches only media started afterwards.
class AudioSettings {
  public:
    static constexpr std::int64_t kDefaultOpusComplexity = 7;

    explicit AudioSettings(std::shared_ptr<StunSettings> stunSettings);

    bool noiseSuppressionEnabled() const { return noiseSuppressionEnabled_; }
    void setNoiseSuppressionEnabled(bool enabled) { noiseSuppressionEnabled_ = enabled; }
    bool automaticGainControlEnabled() const { return automaticGainControlEnabled_; }
    void setAutomaticGainControlEnabled(bool enabled) { automaticGainControlEnabled_ = enabled; }
    bool echoControlEnabled() const { return echoControlEnabled_; }
    void setEchoControlEnabled(bool enabled) { echoControlEnabled_ = enabled; }
    bool typingDetectionEnabled() const { return typingDetectionEnabled_; }
    void setTypingDetectionEnabled(bool enabled) { typingDetectionEnabled_ = enabled; }
    std::int64_t opusComplexity() const { return opusComplexity_; }
    void setOpusComplexity(std::int64_t complexity) { opusComplexity_ = complexity; }
    std::int64_t playoutDevice() const { return playoutDevice_; }
    void setPlayoutDevice(std::int64_t device) { playoutDevice_ = device; }
    const std::shared_ptr<StunSettings>& stunSettings() const { return stunSettings_; }
    void setStunSettings(std::shared_ptr<StunSettings> settings) {
        stunSettings_ = std::move(settings);
    }
    std::weak_ptr<AudioSettingsDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<AudioSettingsDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The host of the STUN settings; absent without them.
    std::optional<std::string> stunHost() const;
    // The echo-control mode handed to the voice engine: 1 (full) or 0 (off).
    int echoControlMode() const { return echoControlEnabled_ ? 1 : 0; }

  private:
    std::shared_ptr<StunSettings> stunSettings_;
    bool noiseSuppressionEnabled_ = true;
    bool automaticGainControlEnabled_ = false;
    bool echoControlEnabled_ = true;
    bool typingDetectionEnabled_ = true;
    std::int64_t opusComplexity_ = kDefaultOpusComplexity;
    std::int64_t playoutDevice_ = 0;
    std::weak_ptr<AudioSettingsDelegate> delegate_;
};
