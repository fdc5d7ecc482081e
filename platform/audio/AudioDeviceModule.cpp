/*
 * Holds the device choices and callbacks, and moves audio in fixed blocks on one thread per
 * direction. initStream() must succeed before startStream(), which fixes the format, opens the
 * stream and starts the thread; stopStream() undoes this. Each round the thread trades one block
 * between the device and the registered transport. mutex_ guards choices and callbacks, while
 * controlMutex_ keeps starts and stops from overlapping.
 */
#include "platform/audio/AudioDeviceModule.h"

#include "platform/error/PlatformErrors.h"

#include <algorithm>

namespace platform::audio {

// Held weakly, so registering does not keep the transport alive; once it is gone, playout turns to
// silence and recorded blocks are dropped.
void AudioDeviceModule::registerAudioCallback(std::weak_ptr<AudioTransport> transport) {
    std::lock_guard lock(mutex_);
    transport_ = std::move(transport);
}

void AudioDeviceModule::registerEventObserver(std::weak_ptr<AudioDeviceObserver> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

bool AudioDeviceModule::setPlayoutDevice(std::size_t index) {
    // One list serves both the index check and the lookup, so a device plugged in meanwhile cannot
    // shift the index.
    auto devices = playoutDevices();
    if (index >= devices.size()) {
        return false;
    }
    return selectById(AudioDirection::Playout, devices[index].uniqueId, devices);
}

bool AudioDeviceModule::setPlayoutDeviceById(const std::string& uniqueId) {
    return selectById(AudioDirection::Playout, uniqueId, playoutDevices());
}

void AudioDeviceModule::usePlayoutDefaultDevice() {
    {
        // An empty choice stands for the default device. The lock ends before selectionChanged(),
        // because the getters for the choice take the same mutex.
        std::lock_guard lock(mutex_);
        selectedPlayout_.reset();
    }
    selectionChanged(AudioDirection::Playout);
}

std::optional<std::string> AudioDeviceModule::selectedPlayoutDeviceId() const {
    std::lock_guard lock(mutex_);
    return selectedPlayout_;
}

bool AudioDeviceModule::setRecordingDevice(std::size_t index) {
    auto devices = recordingDevices();
    if (index >= devices.size()) {
        return false;
    }
    return selectById(AudioDirection::Recording, devices[index].uniqueId, devices);
}

bool AudioDeviceModule::setRecordingDeviceById(const std::string& uniqueId) {
    return selectById(AudioDirection::Recording, uniqueId, recordingDevices());
}

void AudioDeviceModule::useRecordingDefaultDevice() {
    {
        std::lock_guard lock(mutex_);
        selectedRecording_.reset();
    }
    selectionChanged(AudioDirection::Recording);
}

std::optional<std::string> AudioDeviceModule::selectedRecordingDeviceId() const {
    std::lock_guard lock(mutex_);
    return selectedRecording_;
}

bool AudioDeviceModule::maxMicrophoneVolume(std::uint32_t& volume) const {
    volume = 0;
    return false;
}

namespace {

// Returns false in every case, so callers can report the error and fail in one statement.
bool noVolumeControl(const std::string& uniqueId, Error* error) {
    setError(error, Error(kAudioDeviceErrorDomain, int(AudioDeviceError::NoVolumeControl),
                          "The device " + uniqueId + " has no input volume"));
    return false;
}

}  // namespace

bool AudioDeviceModule::recordingVolume(const std::string& uniqueId, float& volume, Error* error) {
    volume = 0;
    return noVolumeControl(uniqueId, error);
}

bool AudioDeviceModule::setRecordingVolume(const std::string& uniqueId, float, Error* error) {
    return noVolumeControl(uniqueId, error);
}

bool AudioDeviceModule::selectById(AudioDirection direction, const std::string& uniqueId,
                                   const std::vector<AudioDeviceInfo>& devices) {
    // An unknown id changes nothing: the earlier choice stays and selectionChanged() is not
    // called.
    bool known = std::any_of(devices.begin(), devices.end(),
                             [&](const AudioDeviceInfo& d) { return d.uniqueId == uniqueId; });
    if (!known) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        (direction == AudioDirection::Playout ? selectedPlayout_ : selectedRecording_) = uniqueId;
    }
    selectionChanged(direction);
    return true;
}

std::shared_ptr<AudioTransport> AudioDeviceModule::transport() const {
    std::lock_guard lock(mutex_);
    // The returned pointer keeps the transport alive through the caller's use of it, after mutex_
    // has been released.
    return transport_.lock();
}

std::shared_ptr<AudioDeviceObserver> AudioDeviceModule::observer() const {
    std::lock_guard lock(mutex_);
    return observer_.lock();
}

bool AudioDeviceModule::initStream(Stream& stream) {
    stream.initialized = initialized();
    return stream.initialized;
}

bool AudioDeviceModule::startStream(AudioDirection direction) {
    std::lock_guard lock(controlMutex_);
    Stream& s = stream(direction);
    if (!s.initialized) {
        return false;
    }
    // Starting twice succeeds and leaves format and buffer alone, as the running thread is using
    // them.
    if (s.thread.running()) {
        return true;
    }
    const bool playout = direction == AudioDirection::Playout;
    s.sampleRate = playout ? playoutSampleRate() : recordingSampleRate();
    s.channels = playout ? playoutChannels() : recordingChannels();
    // 48000 Hz with 10 ms blocks would give 480 frames, or 960 samples in stereo. All of this is
    // set before the thread starts, since the block functions read it without a lock.
    s.frames = s.sampleRate * kBlockMs / 1000;
    s.block.assign(s.frames * s.channels, 0);
    if (!openStream(direction)) {
        return false;
    }
    if (playout) {
        s.thread.start("ombrel-playout", [this] { return playOneBlock(); });
    } else {
        s.thread.start("ombrel-record", [this] { return recordOneBlock(); });
    }
    return true;
}

bool AudioDeviceModule::stopStream(AudioDirection direction) {
    std::lock_guard lock(controlMutex_);
    Stream& s = stream(direction);
    // The thread stops first because its block function still uses the stream that closeStream()
    // closes.
    s.thread.stop();
    closeStream(direction);
    // The next start needs initStream() again.
    s.initialized = false;
    return true;
}

bool AudioDeviceModule::playOneBlock() {
    Stream& s = playout_;
    // Counts frames, not samples: 300 written of 480 in stereo leaves silence from sample 600 on.
    // Without a transport it stays 0 and the whole block is silent.
    std::size_t written = 0;
    if (auto t = transport()) {
        std::int64_t elapsed = -1;
        std::int64_t ntp = -1;
        t->needMorePlayData(s.frames, sizeof(std::int16_t), s.channels, s.sampleRate,
                            s.block.data(), written, &elapsed, &ntp);
    }
    // What the transport did not fill plays as silence.
    std::fill(
        s.block.begin() + static_cast<std::ptrdiff_t>(std::min(written, s.frames) * s.channels),
        s.block.end(), std::int16_t{0});
    if (!writePlayoutBlock(s.block)) {
        return false;
    }
    blockMoved(AudioDirection::Playout);
    return true;
}

bool AudioDeviceModule::recordOneBlock() {
    Stream& s = recording_;
    // After a failed read the block is not passed on, so the transport never gets old samples as
    // new ones.
    if (!readRecordedBlock(s.block)) {
        return false;
    }
    if (auto t = transport()) {
        std::uint32_t newLevel = 0;
        // Both delays are added because an echo passes through playout and then through capture
        // before it arrives here.
        t->recordedDataIsAvailable(s.block.data(), s.frames, sizeof(std::int16_t), s.channels,
                                   s.sampleRate, recordingDelayMs() + playoutDelayMs(), 0, 0, false,
                                   newLevel);
    }
    blockMoved(AudioDirection::Recording);
    return true;
}

void AudioDeviceModule::reportError(AudioDirection direction) {
    // The observer is called without mutex_ held, so it may call back into methods that lock it.
    if (auto o = observer()) {
        o->onErrorIsReported(direction);
    }
}

void AudioDeviceModule::reportWarning(AudioDirection direction) {
    if (auto o = observer()) {
        o->onWarningIsReported(direction);
    }
}

void AudioDeviceModule::reportDevicesChanged() {
    if (auto o = observer()) {
        o->onDevicesChanged();
    }
}

}  // namespace platform::audio
