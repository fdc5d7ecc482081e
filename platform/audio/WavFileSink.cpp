/*
 * Streams audio blocks into a WAV file that the first write opens, so the rate and channel count
 * come from that block. One mutex orders writes, close and error queries.
 */
#include "platform/audio/WavFileSink.h"

namespace platform::audio {

WavFileSink::WavFileSink(std::string path) : path_(std::move(path)) {}

WavFileSink::~WavFileSink() {
    close();
}

void WavFileSink::write(const std::int16_t* samples, std::size_t samplesPerChannel,
                        std::size_t channels, std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    // A failed open is kept and not retried, and a closed sink drops later blocks.
    if (closed_ || error_) {
        return;
    }
    if (!writer_.isOpen()) {
        Error error;
        if (!writer_.open(path_, sampleRate, channels, &error)) {
            error_ = std::move(error);
            return;
        }
    }
    writer_.write(samples, samplesPerChannel * channels);
}

void WavFileSink::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    writer_.close();
}

std::optional<Error> WavFileSink::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace platform::audio
