#pragma once

#include "platform/error/Error.h"
#include "platform/error/PlatformErrors.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform::audio {

// 16-bit PCM audio of a WAV file, interleaved.
struct WavAudio {
    std::uint32_t sampleRate = 0;
    std::size_t channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
};

// Reads a RIFF/WAVE file of 16-bit PCM. Anything else, or a file whose chunk sizes
// lie, gives an error instead of audio. Files above `maxBytes` are refused.
std::optional<WavAudio> readWavFile(const std::string& path, Error* error,
                                    std::size_t maxBytes = 256u << 20);

// The same for a WAV file already in memory; `name` says which in the error.
std::optional<WavAudio> readWavData(std::span<const unsigned char> bytes, const std::string& name,
                                    Error* error);

// Writes 16-bit PCM as it arrives; the header's sizes are filled in by `close`.
class WavFileWriter {
  public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    bool open(const std::string& path, std::uint32_t sampleRate, std::size_t channels,
              Error* error);
    void write(const std::int16_t* samples, std::size_t count);
    void close();
    bool isOpen() const { return file_ != nullptr; }

  private:
    void writeHeader();

    std::FILE* file_ = nullptr;
    std::uint32_t sampleRate_ = 0;
    std::size_t channels_ = 0;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace platform::audio
