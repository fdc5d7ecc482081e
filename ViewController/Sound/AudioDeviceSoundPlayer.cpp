/*
 * Plays named WAV sounds, giving a playing sound an output device of its own. soundNamed() reads
 * the data into a sound object; play() opens a device and registers a feed, from which the device
 * pulls blocks on its playout thread. When the samples run out, the feed posts the end to the main
 * queue, where ended() closes the device and calls the handler. stop() takes the same way through
 * ended(), but reports false.
 */
#include "ViewController/Sound/AudioDeviceSoundPlayer.h"

#include "ViewController/Resources/Resources.h"
#include "platform/audio/AudioTransport.h"
#include "platform/audio/AveragePowerMeter.h"
#include "platform/audio/WavFile.h"
#include "platform/audio/WavFileSource.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <span>

namespace ombrel::ui {
namespace {

constexpr const char* kLogTag = "Sound";

// Hands the sound to the device, block by block, then silence; once the device asks
// for more after the last sound block it tells the main queue that the sound ended.
class SoundFeed final : public platform::audio::AudioTransport {
  public:
    SoundFeed(const platform::audio::WavAudio& audio, std::size_t channels,
              std::function<void()> ended)
        : power(channels, kMeterBlocks),
          source_(audio, /*loop=*/false),
          fileFrames_(audio.frames()),
          fileRate_(audio.sampleRate),
          ended_(std::move(ended)) {}

    std::int32_t recordedDataIsAvailable(const std::int16_t*, std::size_t, std::size_t, std::size_t,
                                         std::uint32_t, std::uint32_t, std::int32_t, std::uint32_t,
                                         bool, std::uint32_t&) override {
        return 0;
    }

    std::int32_t needMorePlayData(std::size_t samplesPerChannel, std::size_t, std::size_t channels,
                                  std::uint32_t sampleRate, std::int16_t* samples,
                                  std::size_t& samplesPerChannelOut, std::int64_t*,
                                  std::int64_t*) override {
        samplesPerChannelOut = samplesPerChannel;
        // The file's length in frames at the device's rate, rounded up so that a last partial
        // frame still counts: 8000 frames at 16000 Hz become 24000 at 48000 Hz.
        auto deviceFrames = static_cast<std::uint64_t>(std::ceil(
            static_cast<double>(fileFrames_) * sampleRate / static_cast<double>(fileRate_)));
        if (delivered_ >= deviceFrames) {
            std::memset(samples, 0, samplesPerChannel * channels * sizeof(std::int16_t));
            // The device goes on asking for blocks until the main queue closes it, so the flag
            // lets only the first silent block report the end. The report is posted because
            // closing the device is the main queue's work, not that of the thread the device calls
            // from.
            if (!endReported_.exchange(true)) {
                platform::MainQueue::main()->post(ended_);
            }
            return 0;
        }
        source_.read(samples, samplesPerChannel, channels, sampleRate);
        // Counts whole blocks, so the total may pass the file's length; the end is noticed at the
        // next request.
        delivered_ += samplesPerChannel;
        power.addBlock(std::span<const std::int16_t>(samples, samplesPerChannel * channels));
        return 0;
    }

    // What the output was handed over the last 0.1 s.
    static constexpr std::size_t kMeterBlocks = 10;
    platform::audio::AveragePowerMeter power;

  private:
    platform::audio::WavFileSource source_;
    const std::size_t fileFrames_;
    const std::uint32_t fileRate_;
    std::uint64_t delivered_ = 0;  // playout thread only
    std::atomic<bool> endReported_{false};
    std::function<void()> ended_;
};

class AudioDeviceSound final : public Sound, public std::enable_shared_from_this<AudioDeviceSound> {
  public:
    AudioDeviceSound(QString name, platform::audio::WavAudio audio,
                     platform::audio::AudioDeviceSettings settings)
        : name_(std::move(name)), audio_(std::move(audio)), settings_(std::move(settings)) {}

    ~AudioDeviceSound() override { close(); }

    bool play() override {
        if (isPlaying()) {
            return false;
        }
        platform::Error error;
        auto device = platform::audio::createAudioDeviceModule(settings_, &error);
        if (!device) {
            platform::log::warning(kLogTag, "No output for the sound " + name_.toStdString() +
                                                ": " + error.description);
            return false;
        }
        const std::string& id = playbackDeviceIdentifier();
        // An unknown id is logged but does not fail play().
        if (!id.empty() && !device->setPlayoutDeviceById(id)) {
            platform::log::info(kLogTag, "No output device " + id + "; the sound " +
                                             name_.toStdString() + " plays on the default output");
        }
        // Numbers this playing. If playing 1 is stopped and play() starts number 2, a late end
        // report carrying 1 no longer matches and cannot cut off the new playing.
        const std::uint64_t playing = ++generation_;
        // Weak, because the sound owns the feed and the feed owns this callback: a strong pointer
        // would make a cycle and keep the sound alive. It needs the sound to be held by a
        // shared_ptr, as soundNamed() makes it.
        std::weak_ptr<AudioDeviceSound> self = weak_from_this();
        feed_ = std::make_shared<SoundFeed>(audio_, device->playoutChannels(), [self, playing] {
            if (auto sound = self.lock()) {
                sound->ended(playing, true);
            }
        });
        // Registered before playout starts, so the first request for samples already finds the
        // feed.
        device->registerAudioCallback(feed_);
        if (!device->initPlayout() || !device->startPlayout()) {
            platform::log::warning(kLogTag,
                                   "The output would not start for " + name_.toStdString());
            device->terminate();
            feed_.reset();
            return false;
        }
        // Set only after a successful start, since a non-null device is what isPlaying() goes by.
        device_ = std::move(device);
        return true;
    }

    bool stop() override {
        if (!isPlaying()) {
            return false;
        }
        ended(generation_, false);
        return true;
    }

    bool isPlaying() const override { return device_ != nullptr; }

    float averagePowerForChannel(std::size_t channel) const override {
        return feed_ ? feed_->power.averagePower(channel) : kSilentPower;
    }

  private:
    // On the main queue: the playing `playing` is over; a report of an earlier one is
    // stale and changes nothing.
    void ended(std::uint64_t playing, bool finishedPlaying) {
        // The number alone is not enough: after stop() without a new play() it still matches, and
        // the missing device is what turns the late report away.
        if (playing != generation_ || !isPlaying()) {
            return;
        }
        // Closed before the handler runs, so the handler finds the sound stopped and may call
        // play() again.
        close();
        if (const FinishedHandler& handler = finishedHandler()) {
            if (finishedPlaying) {
                handler(true);
            } else {
                // As when it ends by itself, the handler hears of it from the main queue.
                platform::MainQueue::main()->post([handler] { handler(false); });
            }
        }
    }

    // Runs from the destructor too, so a sound dropped while it plays stops without calling its
    // handler. A second call finds nothing left to close.
    void close() {
        if (device_) {
            device_->stopPlayout();
            device_->terminate();
            device_.reset();
        }
        feed_.reset();
    }

    QString name_;
    // Kept for the sound's whole life, as play() builds a new feed from it and so starts from the
    // beginning again.
    platform::audio::WavAudio audio_;
    platform::audio::AudioDeviceSettings settings_;
    std::shared_ptr<platform::audio::AudioDeviceModule> device_;
    std::shared_ptr<SoundFeed> feed_;
    std::uint64_t generation_ = 0;
};

}  // namespace

AudioDeviceSoundPlayer::AudioDeviceSoundPlayer(platform::audio::AudioDeviceSettings settings)
    : settings_(std::move(settings)) {}

std::shared_ptr<Sound> AudioDeviceSoundPlayer::soundNamed(const QString& name) {
    QByteArray data = soundDataNamed(name);
    // Missing or empty data gives no sound and no log entry, while data that cannot be read as WAV
    // is logged below.
    if (data.isEmpty()) {
        return nullptr;
    }
    platform::Error error;
    // The span only borrows the bytes, so `data` has to stay alive through the read.
    auto audio = platform::audio::readWavData(
        std::span(reinterpret_cast<const unsigned char*>(data.constData()),
                  static_cast<std::size_t>(data.size())),
        name.toStdString(), &error);
    if (!audio) {
        platform::log::warning(
            kLogTag, "The sound " + name.toStdString() + " cannot be read: " + error.description);
        return nullptr;
    }
    return std::make_shared<AudioDeviceSound>(name, std::move(*audio), settings_);
}

}  // namespace ombrel::ui
