/*
 * Feeds a device from a WAV file held wholly in memory, resampling by linear interpolation. A
 * fractional position, guarded by the mutex, carries over between reads, so consecutive blocks
 * join without a jump.
 */
#include "platform/audio/WavFileSource.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {

std::shared_ptr<WavFileSource> WavFileSource::open(const std::string& path, bool loop,
                                                   Error* error) {
    auto audio = readWavFile(path, error);
    if (!audio) {
        return nullptr;
    }
    return std::make_shared<WavFileSource>(std::move(*audio), loop);
}

WavFileSource::WavFileSource(WavAudio audio, bool loop) : audio_(std::move(audio)), loop_(loop) {}

// Needs at least one channel and a valid frame; read calls it only when the file has frames, which
// implies both.
double WavFileSource::monoAt(std::size_t frame) const {
    double sum = 0.0;
    for (std::size_t c = 0; c < audio_.channels; ++c) {
        sum += audio_.samples[frame * audio_.channels + c];
    }
    return sum / static_cast<double>(audio_.channels);
}

void WavFileSource::read(std::int16_t* samples, std::size_t samplesPerChannel, std::size_t channels,
                         std::uint32_t sampleRate) {
    std::lock_guard lock(mutex_);
    const std::size_t frames = audio_.frames();
    // File frames per device frame: 16000 Hz played at 48000 Hz gives 1/3, so the second output is
    // 2/3 of frame 0 plus 1/3 of frame 1.
    const double step = frames == 0 ? 0.0 : double(audio_.sampleRate) / sampleRate;
    for (std::size_t i = 0; i < samplesPerChannel; ++i) {
        double value = 0.0;
        if (frames > 0 && loop_ && position_ >= double(frames)) {
            position_ = std::fmod(position_, double(frames));
        }
        if (frames > 0 && position_ < double(frames)) {
            auto index = static_cast<std::size_t>(position_);
            double fraction = position_ - double(index);
            // The last frame blends into the first when looping, else into itself.
            std::size_t next = index + 1 < frames ? index + 1 : (loop_ ? 0 : index);
            value = monoAt(index) * (1.0 - fraction) + monoAt(next) * fraction;
            position_ += step;
        }
        auto sample = static_cast<std::int16_t>(std::clamp(std::lrint(value), -32768L, 32767L));
        std::fill_n(samples + i * channels, channels, sample);
    }
}

}  // namespace platform::audio
