/*
 * Plays the part of a sound card in memory, with settings in place of hardware. The stream hooks
 * pass blocks to the optional source and sink, and blockMoved() then holds the stream's thread
 * back until its next deadline. Device lists and stored volumes share one mutex, while each stream
 * has a deadline of its own that needs no lock.
 */
#include "platform/audio/VirtualAudioDevice.h"

#include "platform/error/PlatformErrors.h"

#include <algorithm>
#include <thread>

namespace platform::audio {

// The base takes its format before the settings are moved. The device lists are then copied from
// settings_, not from the emptied parameter, which relies on settings_ being declared ahead of
// them.
VirtualAudioDevice::VirtualAudioDevice(VirtualAudioDeviceSettings settings)
    : AudioDeviceModule(
          {settings.sampleRate, settings.recordingChannels, settings.playoutChannels}),
      settings_(std::move(settings)),
      recordingDevices_(settings_.recordingDevices),
      playoutDevices_(settings_.playoutDevices) {}

VirtualAudioDevice::~VirtualAudioDevice() {
    // Stops the streams while this class's members and overrides still exist; in the base's
    // destructor they would be gone.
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
    // The first entry is the default, and -1 stands for an empty list.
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
    // Called after the lock is released: an observer that asks for the device lists from its
    // callback would otherwise block on the mutex this thread holds.
    reportDevicesChanged();
}

bool VirtualAudioDevice::maxMicrophoneVolume(std::uint32_t& volume) const {
    volume = 255;
    return true;
}

// Looks the id up in the current list first, so an unplugged microphone gives NoSuchDevice even if
// a volume is still stored for it. The caller must hold devicesMutex_ for as long as it uses the
// pointer.
float* VirtualAudioDevice::volumeOf(const std::string& uniqueId, Error* error) {
    bool present = std::any_of(recordingDevices_.begin(), recordingDevices_.end(),
                               [&](const AudioDeviceInfo& d) { return d.uniqueId == uniqueId; });
    if (!present) {
        setError(error, Error(kAudioDeviceErrorDomain, int(AudioDeviceError::NoSuchDevice),
                              "No microphone " + uniqueId));
        return nullptr;
    }
    const auto& without = settings_.recordingDevicesWithoutVolume;
    if (std::find(without.begin(), without.end(), uniqueId) != without.end()) {
        setError(error, Error(kAudioDeviceErrorDomain, int(AudioDeviceError::NoVolumeControl),
                              "The microphone " + uniqueId + " has no input volume"));
        return nullptr;
    }
    // The first use stores the starting volume; later calls find the existing entry untouched.
    // Entries outlive an unplug, so a microphone that returns under the same id has its old
    // volume.
    return &recordingVolumes_.try_emplace(uniqueId, settings_.recordingVolume).first->second;
}

bool VirtualAudioDevice::recordingVolume(const std::string& uniqueId, float& volume, Error* error) {
    std::lock_guard lock(devicesMutex_);
    float* stored = volumeOf(uniqueId, error);
    // The output is written on failure too, as 0.
    volume = stored != nullptr ? *stored : 0.0f;
    return stored != nullptr;
}

bool VirtualAudioDevice::setRecordingVolume(const std::string& uniqueId, float volume,
                                            Error* error) {
    std::lock_guard lock(devicesMutex_);
    float* stored = volumeOf(uniqueId, error);
    if (stored != nullptr) {
        *stored = clampVolume(volume);
    }
    return stored != nullptr;
}

// The first deadline is the moment of opening, and pace() moves it on after each block.
bool VirtualAudioDevice::openStream(AudioDirection direction) {
    (direction == AudioDirection::Playout ? playoutDue_ : recordingDue_) = Clock::now();
    return true;
}

// Adds one interval to the previous deadline rather than to the current time, so time spent on a
// block does not build up as drift. At speed 2.0 a 10 ms block gets 5 ms.
void VirtualAudioDevice::pace(Clock::time_point& due) const {
    // Returning here also keeps the division below away from zero.
    if (settings_.speed <= 0.0) {
        return;
    }
    due += std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(kBlockMs / settings_.speed));
    auto now = Clock::now();
    // A smaller delay is made up: at 60 ms late the deadline stays in the past and the next sleeps
    // return at once until the stream has caught up.
    if (due < now - std::chrono::milliseconds(100)) {
        due = now;  // far behind (a debugger, a loaded machine): do not rush to catch up
    }
    std::this_thread::sleep_until(due);
}

bool VirtualAudioDevice::readRecordedBlock(std::span<std::int16_t> block) {
    if (settings_.captureSource) {
        const std::size_t channels = settings_.recordingChannels;
        // The span counts samples over all channels, while the source wants them per channel: 960
        // samples in stereo are 480.
        settings_.captureSource->read(block.data(), block.size() / channels, channels,
                                      settings_.sampleRate);
    } else {
        std::fill(block.begin(), block.end(), std::int16_t{0});
    }
    return true;
}

bool VirtualAudioDevice::writePlayoutBlock(std::span<const std::int16_t> block) {
    if (settings_.playoutSink) {
        const std::size_t channels = settings_.playoutChannels;
        settings_.playoutSink->write(block.data(), block.size() / channels, channels,
                                     settings_.sampleRate);
    }
    return true;
}

// The counter rises before the sleep, so a block counts as moved while its thread still waits for
// the next deadline.
void VirtualAudioDevice::blockMoved(AudioDirection direction) {
    if (direction == AudioDirection::Playout) {
        ++playedBlocks_;
        pace(playoutDue_);
    } else {
        ++recordedBlocks_;
        pace(recordingDue_);
    }
}

}  // namespace platform::audio
