/*
 * Turns a device module's capture into power readings. A private transport receives the recorded
 * blocks on the device's recording thread and feeds them to an AveragePowerMeter, whose own lock
 * lets other threads read the levels. Starting selects the microphone first and then brings the
 * stream up; stopping ends the stream and clears the meter.
 */
#include "platform/audio/MicrophoneLevelStream.h"

#include "platform/audio/AudioTransport.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace platform::audio {

class MicrophoneLevelStream::Meter final : public AudioTransport {
  public:
    Meter(std::size_t channels, std::size_t blocks) : power(channels, blocks) {}

    std::int32_t recordedDataIsAvailable(const std::int16_t* samples, std::size_t samplesPerChannel,
                                         std::size_t, std::size_t channels, std::uint32_t,
                                         std::uint32_t, std::int32_t, std::uint32_t, bool,
                                         std::uint32_t& newMicLevel) override {
        newMicLevel = 0;
        // The meter's slots are sized for a fixed channel count, so a block laid out otherwise is
        // skipped rather than summed into the wrong channels.
        if (channels == power.channels()) {
            power.addBlock(std::span(samples, samplesPerChannel * channels));
        }
        return 0;
    }

    std::int32_t needMorePlayData(std::size_t, std::size_t, std::size_t, std::uint32_t,
                                  std::int16_t*, std::size_t& samplesPerChannelOut, std::int64_t*,
                                  std::int64_t*) override {
        samplesPerChannelOut = 0;
        return 0;
    }

    AveragePowerMeter power;
};

// A window of 100 ms gives 10 blocks, and one under 10 ms still gives 1. The module holds the
// transport weakly, so `meter_` is what keeps it alive.
MicrophoneLevelStream::MicrophoneLevelStream(std::shared_ptr<AudioDeviceModule> device,
                                             std::chrono::milliseconds window)
    : device_(std::move(device)),
      meter_(
          std::make_shared<Meter>(device_->recordingChannels(),
                                  static_cast<std::size_t>(std::max<std::chrono::milliseconds::rep>(
                                      1, window.count() / AudioDeviceModule::kBlockMs)))) {
    device_->registerAudioCallback(meter_);
}

MicrophoneLevelStream::~MicrophoneLevelStream() {
    stop();
}

bool MicrophoneLevelStream::start(const std::optional<std::string>& uniqueId) {
    if (!uniqueId || !device_->setRecordingDeviceById(*uniqueId)) {
        if (uniqueId) {
            log::info("MicrophoneLevel",
                      "No microphone " + *uniqueId + "; the default one is measured");
        }
        device_->useRecordingDefaultDevice();
    }
    // The selection above has already moved a running stream, so there is nothing left to start.
    if (device_->recording()) {
        return true;
    }
    meter_->power.reset();
    return device_->initRecording() && device_->startRecording();
}

void MicrophoneLevelStream::stop() {
    device_->stopRecording();
    // Cleared only after the stop, or a block still in flight could fill the meter again.
    meter_->power.reset();
}

bool MicrophoneLevelStream::running() const {
    return device_->recording();
}

std::vector<float> MicrophoneLevelStream::averagePowerLevels() const {
    return meter_->power.averagePowerLevels();
}

}  // namespace platform::audio
