#include "platform/audio/VirtualAudioDevice.h"

#include <thread>

namespace platform::audio {

using Clock = std::chrono::steady_clock;

VirtualAudioDevice::VirtualAudioDevice(VirtualAudioDeviceSettings settings)
    : settings_(std::move(settings)),
      recordingDevices_(settings_.recordingDevices),
      playoutDevices_(settings_.playoutDevices) {}

VirtualAudioDevice::~VirtualAudioDevice() {
    terminate();
}

bool VirtualAudioDevice::init(Error*) {
    initialized_ = true;
    return true;
}

void VirtualAudioDevice::terminate() {
    stopRecording();
    stopPlayout();
    initialized_ = false;
}

std::vector<AudioDeviceInfo> VirtualAudioDevice::playoutDevices() {
    std::lock_guard lock(devicesMutex_);
    return playoutDevices_;
}

std::vector<AudioDeviceInfo> VirtualAudioDevice::recordingDevices() {
    std::lock_guard lock(devicesMutex_);
    return recordingDevices_;
}

int VirtualAudioDevice::defaultPlayoutDevice() {
    std::lock_guard lock(devicesMutex_);
    return playoutDevices_.empty() ? -1 : 0;
}

int VirtualAudioDevice::defaultRecordingDevice() {
    std::lock_guard lock(devicesMutex_);
    return recordingDevices_.empty() ? -1 : 0;
}

void VirtualAudioDevice::plugDevices(std::vector<AudioDeviceInfo> recording,
                                     std::vector<AudioDeviceInfo> playout) {
    {
        std::lock_guard lock(devicesMutex_);
        recordingDevices_ = std::move(recording);
        playoutDevices_ = std::move(playout);
    }
    reportDevicesChanged();
}

bool VirtualAudioDevice::maxMicrophoneVolume(std::uint32_t& volume) const {
    volume = 255;
    return true;
}

bool VirtualAudioDevice::initPlayout() {
    playoutInitialized_ = initialized_.load();
    return playoutInitialized_;
}

bool VirtualAudioDevice::initRecording() {
    recordingInitialized_ = initialized_.load();
    return recordingInitialized_;
}

bool VirtualAudioDevice::startPlayout() {
    std::lock_guard lock(controlMutex_);
    if (!playoutInitialized_) {
        return false;
    }
    if (!playout_.running()) {
        auto due = std::make_shared<Clock::time_point>(Clock::now());
        playout_.start("ombrel-playout", [this, due] { return playOneBlock(*due); });
    }
    return true;
}

bool VirtualAudioDevice::stopPlayout() {
    std::lock_guard lock(controlMutex_);
    playout_.stop();
    playoutInitialized_ = false;
    return true;
}

bool VirtualAudioDevice::startRecording() {
    std::lock_guard lock(controlMutex_);
    if (!recordingInitialized_) {
        return false;
    }
    if (!recording_.running()) {
        auto due = std::make_shared<Clock::time_point>(Clock::now());
        recording_.start("ombrel-record", [this, due] { return recordOneBlock(*due); });
    }
    return true;
}

bool VirtualAudioDevice::stopRecording() {
    std::lock_guard lock(controlMutex_);
    recording_.stop();
    recordingInitialized_ = false;
    return true;
}

void VirtualAudioDevice::pace(Clock::time_point& due) const {
    if (settings_.speed <= 0.0) {
        return;
    }
    due += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(kBlockMs / settings_.speed));
    auto now = Clock::now();
    if (due < now - std::chrono::milliseconds(100)) {
        due = now;  // far behind (a debugger, a loaded machine): do not rush to catch up
    }
    std::this_thread::sleep_until(due);
}

bool VirtualAudioDevice::recordOneBlock(Clock::time_point& due) {
    const std::size_t frames = settings_.sampleRate * kBlockMs / 1000;
    const std::size_t channels = settings_.recordingChannels;
    std::vector<std::int16_t> block(frames * channels, 0);
    if (settings_.captureSource) {
        settings_.captureSource->read(block.data(), frames, channels, settings_.sampleRate);
    }
    if (auto t = transport()) {
        std::uint32_t newLevel = 0;
        t->recordedDataIsAvailable(block.data(), frames, sizeof(std::int16_t), channels,
                                   settings_.sampleRate, 0, 0, 0, false, newLevel);
    }
    ++recordedBlocks_;
    pace(due);
    return true;
}

bool VirtualAudioDevice::playOneBlock(Clock::time_point& due) {
    const std::size_t frames = settings_.sampleRate * kBlockMs / 1000;
    const std::size_t channels = settings_.playoutChannels;
    std::vector<std::int16_t> block(frames * channels, 0);
    if (auto t = transport()) {
        std::size_t written = 0;
        std::int64_t elapsed = -1;
        std::int64_t ntp = -1;
        t->needMorePlayData(frames, sizeof(std::int16_t), channels, settings_.sampleRate,
                            block.data(), written, &elapsed, &ntp);
        if (written < frames) {
            std::fill(block.begin() + std::min(written, frames) * channels, block.end(), 0);
        }
    }
    if (settings_.playoutSink) {
        settings_.playoutSink->write(block.data(), frames, channels, settings_.sampleRate);
    }
    ++playedBlocks_;
    pace(due);
    return true;
}

}  // namespace platform::audio
