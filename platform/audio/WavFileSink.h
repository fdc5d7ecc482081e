#pragma once

#include "platform/audio/PlayoutSink.h"
#include "platform/audio/WavFile.h"

#include <memory>
#include <mutex>
#include <string>

namespace platform::audio {

// Writes what the virtual speaker plays into a WAV file, complete once the sink is
// closed or destroyed. The file takes the format of the first block.
class WavFileSink final : public PlayoutSink {
  public:
    explicit WavFileSink(std::string path);
    ~WavFileSink() override;

    void write(const std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
               std::uint32_t sampleRate) override;
    void close();
    // The error of opening the file, when it could not be created.
    std::optional<Error> error() const;

  private:
    mutable std::mutex mutex_;
    std::string path_;
    WavFileWriter writer_;
    std::optional<Error> error_;
    bool closed_ = false;
};

}  // namespace platform::audio
