#pragma once

#include "platform/audio/CaptureSource.h"
#include "platform/audio/WavFile.h"

#include <memory>
#include <mutex>
#include <string>

namespace platform::audio {

// A microphone that plays a WAV file, over and over unless told to stop at its end
// (then silence). Other rates than the device's are interpolated; channels are
// averaged to mono and copied to every channel of the device.
class WavFileSource final : public CaptureSource {
  public:
    static std::shared_ptr<WavFileSource> open(const std::string& path, bool loop, Error* error);
    explicit WavFileSource(WavAudio audio, bool loop);

    void read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
              std::uint32_t sampleRate) override;

  private:
    double monoAt(std::size_t frame) const;

    std::mutex mutex_;
    WavAudio audio_;
    bool loop_;
    double position_ = 0.0;  // in frames of the file
};

}  // namespace platform::audio
