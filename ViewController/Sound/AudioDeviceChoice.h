#pragma once

#include "platform/audio/AudioDeviceInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ombrel::ui {

// The user-defaults keys of the audio tab's choices, which the conference window and
// the incoming-call popup read too: the microphone by name, the speakers and the
// ringing device by name and unique id.
inline constexpr const char* kAudioMicroSelectedKey = "audioMicroSelected";
inline constexpr const char* kAudioSpeakerSelectedKey = "audioSpeakerSelected";
inline constexpr const char* kAudioSpeakerUIDSelectedKey = "audioSpeakerUIDSelected";
inline constexpr const char* kAudioRingingSelectedKey = "audioRingingSelected";
inline constexpr const char* kAudioRingingUIDSelectedKey = "audioRingingUIDSelected";

// Which of the devices of one direction (the microphones, or the outputs) a stored
// choice means now, as the sound system lists them with its default. A device keeps
// its unique id across runs and re-plugging, so a stored id finds it even under another
// name; a name finds the first device that bears it. A choice whose device is gone, or
// no choice, falls back to the system default. Free of Qt.
class AudioDeviceChoice {
  public:
    // What the user defaults keep of a choice; empty texts for what they do not.
    struct Stored {
        std::string uniqueId = {};
        std::string name = {};
    };

    enum class Basis { StoredId, StoredName, SystemDefault, Nothing };

    struct Choice {
        std::optional<platform::audio::AudioDeviceInfo> device;
        Basis basis = Basis::Nothing;

        bool operator==(const Choice&) const = default;
    };

    // `defaultIndex` is the system default's place in `devices`, -1 when it has none.
    AudioDeviceChoice(std::vector<platform::audio::AudioDeviceInfo> devices, int defaultIndex);

    // The device of the stored id when it is there, else the first of the stored name,
    // else the system default; nothing when there is no default either.
    Choice choose(const Stored& stored) const;

    std::optional<platform::audio::AudioDeviceInfo> deviceWithId(std::string_view uniqueId) const;
    std::optional<platform::audio::AudioDeviceInfo> deviceNamed(std::string_view name) const;
    std::optional<platform::audio::AudioDeviceInfo> systemDefault() const;
    const std::vector<platform::audio::AudioDeviceInfo>& devices() const { return devices_; }

  private:
    std::optional<platform::audio::AudioDeviceInfo> firstWith(
        std::string platform::audio::AudioDeviceInfo::*field, std::string_view value) const;

    std::vector<platform::audio::AudioDeviceInfo> devices_;
    int defaultIndex_;
};

}  // namespace ombrel::ui
