/*
 * Connects the device module to a PulseAudio server over two paths. One context on a threaded main
 * loop serves device lists, defaults, source volumes and change events; the audio itself goes
 * through blocking simple streams, which need no lock of that loop. A query locks the loop, starts
 * an operation and waits until its callback has filled a struct on the caller's stack. Change
 * events are passed from the loop's thread to a notifier thread, which tells the observer. `init`
 * must succeed before the queries return anything, and `terminate` takes everything down again,
 * streams first.
 */
#include "platform/audio/PulseAudioDevice.h"

#include "platform/log/Log.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/simple.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include <cmath>
#include <pthread.h>
#include <vector>

namespace platform::audio {
namespace {

constexpr const char* kTag = "PulseAudio";

struct DeviceQuery {
    pa_threaded_mainloop* mainloop;
    bool includeMonitors;
    std::vector<AudioDeviceInfo> devices;
};

// Comes once per sink with `eol` 0 and a last time with `eol` set and no entry. Signalling each
// time is harmless, since `await` checks the operation's state again after each wake-up.
void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
    auto* query = static_cast<DeviceQuery*>(userdata);
    if (eol == 0 && info != nullptr) {
        query->devices.push_back({info->description ? info->description : info->name, info->name});
    }
    pa_threaded_mainloop_signal(query->mainloop, 0);
}

void onSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* query = static_cast<DeviceQuery*>(userdata);
    // A monitor source records what a sink plays; `monitor_of_sink` names that sink and is
    // PA_INVALID_INDEX for a real input such as a microphone.
    if (eol == 0 && info != nullptr &&
        (query->includeMonitors || info->monitor_of_sink == PA_INVALID_INDEX)) {
        query->devices.push_back({info->description ? info->description : info->name, info->name});
    }
    pa_threaded_mainloop_signal(query->mainloop, 0);
}

struct DefaultsQuery {
    pa_threaded_mainloop* mainloop;
    std::string sink;
    std::string source;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* userdata) {
    auto* query = static_cast<DefaultsQuery*>(userdata);
    if (info != nullptr) {
        query->sink = info->default_sink_name ? info->default_sink_name : "";
        query->source = info->default_source_name ? info->default_source_name : "";
    }
    pa_threaded_mainloop_signal(query->mainloop, 0);
}

struct SourceVolumeQuery {
    pa_threaded_mainloop* mainloop;
    bool found = false;
    pa_cvolume volume{};
};

void onSourceVolume(pa_context*, const pa_source_info* info, int eol, void* userdata) {
    auto* query = static_cast<SourceVolumeQuery*>(userdata);
    if (eol == 0 && info != nullptr) {
        query->found = true;
        // Copied by value, because `info` is only valid while the callback runs.
        query->volume = info->volume;
    }
    pa_threaded_mainloop_signal(query->mainloop, 0);
}

struct SuccessWait {
    pa_threaded_mainloop* mainloop;
    bool succeeded = false;
};

void onSuccess(pa_context*, int success, void* userdata) {
    auto* wait = static_cast<SuccessWait*>(userdata);
    wait->succeeded = success != 0;
    pa_threaded_mainloop_signal(wait->mainloop, 0);
}

// Runs one introspection operation to its end; the main loop must be locked.
void await(pa_threaded_mainloop* mainloop, pa_operation* operation) {
    if (operation == nullptr) {
        return;
    }
    // Waiting releases the loop's lock, so the loop's thread can run the callback. The state is
    // tested again each time because other events, such as a context state change, signal the same
    // condition. Once the operation has stopped running, no callback of it can reach the caller's
    // stack struct any more.
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
        pa_threaded_mainloop_wait(mainloop);
    }
    pa_operation_unref(operation);
}

struct ConnectWait {
    pa_threaded_mainloop* mainloop;
    bool timedOut = false;
};

void onContextState(pa_context*, void* userdata) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(userdata), 0);
}

void onConnectTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata) {
    auto* wait = static_cast<ConnectWait*>(userdata);
    wait->timedOut = true;
    pa_threaded_mainloop_signal(wait->mainloop, 0);
}

// Connects `context`; the main loop must be running and locked.
bool connectContext(pa_threaded_mainloop* mainloop, pa_context* context,
                    const PulseAudioSettings& settings) {
    pa_context_set_state_callback(context, onContextState, mainloop);
    const char* server = settings.server.empty() ? nullptr : settings.server.c_str();
    // Without autospawn an absent server is a failure to report, not a reason for the library to
    // start one.
    if (pa_context_connect(context, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return false;
    }
    ConnectWait wait{mainloop};
    auto usec = static_cast<pa_usec_t>(settings.connectTimeout.count()) * PA_USEC_PER_MSEC;
    // The timer fires on the loop's thread and wakes the wait below, which bounds a connection
    // attempt that neither succeeds nor fails. `wait` is on this stack, so the timer has to be
    // freed before returning.
    pa_time_event* timer =
        pa_context_rttime_new(context, pa_rtclock_now() + usec, onConnectTimeout, &wait);
    bool ready = false;
    for (;;) {
        pa_context_state_t state = pa_context_get_state(context);
        // Readiness is tested before the time-out, so a connection that completes just as the
        // timer fires still counts.
        if (state == PA_CONTEXT_READY) {
            ready = true;
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state) || wait.timedOut) {
            break;
        }
        pa_threaded_mainloop_wait(mainloop);
    }
    if (timer != nullptr) {
        pa_threaded_mainloop_get_api(mainloop)->time_free(timer);
    }
    return ready;
}

}  // namespace

// The base is built before `settings_`, so it reads its numbers before the move.
PulseAudioDevice::PulseAudioDevice(PulseAudioSettings settings)
    : AudioDeviceModule(
          {settings.sampleRate, settings.recordingChannels, settings.playoutChannels}),
      settings_(std::move(settings)) {}

// Done here and not in the base, since stopping the streams needs this class's `closeStream`,
// which is out of reach once this destructor has finished.
PulseAudioDevice::~PulseAudioDevice() {
    terminate();
}

// Goes through a full connection, notifier thread included, which the probe's destructor takes
// down again.
bool PulseAudioDevice::serverAnswers(const PulseAudioSettings& settings) {
    PulseAudioDevice probe(settings);
    return probe.init(nullptr);
}

bool PulseAudioDevice::init(Error* error) {
    if (context_ != nullptr) {
        return true;
    }
    mainloop_ = pa_threaded_mainloop_new();
    if (mainloop_ == nullptr || pa_threaded_mainloop_start(mainloop_) < 0) {
        // `context_` is still null here, so `terminate` skips the context and frees the loop, if
        // there is one.
        terminate();
        setError(error, Error(kPulseAudioErrorDomain, int(PulseError::NoServer),
                              "Cannot start the PulseAudio main loop"));
        return false;
    }
    pa_threaded_mainloop_lock(mainloop_);
    pa_context* context =
        pa_context_new(pa_threaded_mainloop_get_api(mainloop_), settings_.applicationName.c_str());
    bool ready = context != nullptr && connectContext(mainloop_, context, settings_);
    if (ready) {
        pa_context_set_subscribe_callback(
            context,
            [](pa_context*, pa_subscription_event_type_t type, uint32_t, void* self) {
                auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
                // Plugging and unplugging arrive as NEW and REMOVE and pass; a CHANGE of a sink or
                // source, for instance of its volume, is dropped. A CHANGE of the server passes,
                // since that is how a new default device shows.
                if (facility == PA_SUBSCRIPTION_EVENT_SERVER ||
                    kind != PA_SUBSCRIPTION_EVENT_CHANGE) {
                    static_cast<PulseAudioDevice*>(self)->onServerEvent();
                }
            },
            this);
        auto mask = static_cast<pa_subscription_mask_t>(
            PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
        pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr);
        if (op != nullptr) {
            pa_operation_unref(op);
        }
        // Set only once connected: the queries take a non-null `context_` as the sign that the
        // server can be asked.
        context_ = context;
    } else if (context != nullptr) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_threaded_mainloop_unlock(mainloop_);
    if (!ready) {
        terminate();
        setError(error, Error(kPulseAudioErrorDomain, int(PulseError::NoServer),
                              "No PulseAudio server answers"));
        return false;
    }
    // An earlier `terminate` leaves this true, and the new thread would end at once.
    notifierStop_ = false;
    notifier_ = std::thread([this] { runNotifier(); });
    return true;
}

void PulseAudioDevice::terminate() {
    stopRecording();
    stopPlayout();
    // The notifier goes before the main loop, because the observer it calls may be in the middle
    // of a device query that needs the loop.
    if (notifier_.joinable()) {
        {
            std::lock_guard lock(notifyMutex_);
            notifierStop_ = true;
        }
        notifyChanged_.notify_all();
        notifier_.join();
    }
    if (mainloop_ != nullptr) {
        pa_threaded_mainloop_lock(mainloop_);
        if (context_ != nullptr) {
            pa_context_set_subscribe_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
            context_ = nullptr;
        }
        pa_threaded_mainloop_unlock(mainloop_);
        // The loop must be unlocked here: stopping joins its thread, which needs the lock to
        // finish.
        pa_threaded_mainloop_stop(mainloop_);
        pa_threaded_mainloop_free(mainloop_);
        mainloop_ = nullptr;
    }
}

// Runs on the main loop's thread, where a device query would wait for the very thread it blocks;
// so it only sets a flag for the notifier. Several events before the notifier wakes become one
// report.
void PulseAudioDevice::onServerEvent() {
    {
        std::lock_guard lock(notifyMutex_);
        devicesChanged_ = true;
    }
    notifyChanged_.notify_all();
}

void PulseAudioDevice::runNotifier() {
    // Fifteen bytes at most, or Linux keeps the thread unnamed.
    pthread_setname_np(pthread_self(), "ombrel-pa-event");
    std::unique_lock lock(notifyMutex_);
    for (;;) {
        notifyChanged_.wait(lock, [&] { return devicesChanged_ || notifierStop_; });
        if (notifierStop_) {
            return;
        }
        // Cleared before unlocking, so that an event during the report sets it again and brings
        // another round. The lock is given up so that the main loop's thread does not wait in
        // `onServerEvent` for the observer to return.
        devicesChanged_ = false;
        lock.unlock();
        reportDevicesChanged();
        lock.lock();
    }
}

std::vector<AudioDeviceInfo> PulseAudioDevice::queryDevices(AudioDirection direction) {
    DeviceQuery query{mainloop_, settings_.includeMonitorSources, {}};
    if (context_ == nullptr) {
        return {};
    }
    pa_threaded_mainloop_lock(mainloop_);
    if (direction == AudioDirection::Playout) {
        await(mainloop_, pa_context_get_sink_info_list(context_, onSinkInfo, &query));
    } else {
        await(mainloop_, pa_context_get_source_info_list(context_, onSourceInfo, &query));
    }
    pa_threaded_mainloop_unlock(mainloop_);
    return query.devices;
}

PulseAudioDevice::ServerDefaults PulseAudioDevice::queryDefaults() {
    DefaultsQuery query{mainloop_, {}, {}};
    if (context_ == nullptr) {
        return {};
    }
    pa_threaded_mainloop_lock(mainloop_);
    await(mainloop_, pa_context_get_server_info(context_, onServerInfo, &query));
    pa_threaded_mainloop_unlock(mainloop_);
    return {query.sink, query.source};
}

std::vector<AudioDeviceInfo> PulseAudioDevice::playoutDevices() {
    return queryDevices(AudioDirection::Playout);
}

std::vector<AudioDeviceInfo> PulseAudioDevice::recordingDevices() {
    return queryDevices(AudioDirection::Recording);
}

int PulseAudioDevice::indexOfDefault(AudioDirection direction) {
    auto defaults = queryDefaults();
    const std::string& name =
        direction == AudioDirection::Playout ? defaults.sink : defaults.source;
    auto devices = queryDevices(direction);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].uniqueId == name) {
            return static_cast<int>(i);
        }
    }
    // The default may be missing from the list, for example a monitor source that was filtered
    // out; the first device then stands in.
    return devices.empty() ? -1 : 0;
}

int PulseAudioDevice::defaultPlayoutDevice() {
    return indexOfDefault(AudioDirection::Playout);
}

int PulseAudioDevice::defaultRecordingDevice() {
    return indexOfDefault(AudioDirection::Recording);
}

bool PulseAudioDevice::recordingVolume(const std::string& uniqueId, float& volume, Error* error) {
    volume = 0;
    SourceVolumeQuery query{mainloop_};
    if (context_ != nullptr) {
        pa_threaded_mainloop_lock(mainloop_);
        await(mainloop_, pa_context_get_source_info_by_name(context_, uniqueId.c_str(),
                                                            onSourceVolume, &query));
        pa_threaded_mainloop_unlock(mainloop_);
    }
    if (!query.found || !pa_cvolume_valid(&query.volume)) {
        setError(error, Error(kAudioDeviceErrorDomain, int(AudioDeviceError::NoSuchDevice),
                              "No source " + uniqueId));
        return false;
    }
    // Channels at 32768 and 65536 average 49152, which over PA_VOLUME_NORM (65536) reads 0.75; a
    // source amplified beyond the norm reads 1.
    volume = clampVolume(static_cast<float>(pa_cvolume_avg(&query.volume)) /
                         static_cast<float>(PA_VOLUME_NORM));
    return true;
}

bool PulseAudioDevice::setRecordingVolume(const std::string& uniqueId, float volume, Error* error) {
    SourceVolumeQuery query{mainloop_};
    SuccessWait wait{mainloop_};
    if (context_ != nullptr) {
        pa_threaded_mainloop_lock(mainloop_);
        // The source is read first to learn its channel count, which the volume to be set takes
        // over; 0.5 then becomes 32768 on each channel.
        await(mainloop_, pa_context_get_source_info_by_name(context_, uniqueId.c_str(),
                                                            onSourceVolume, &query));
        if (query.found && pa_cvolume_valid(&query.volume)) {
            // Every channel alike, as one input volume control would set them.
            auto value = static_cast<pa_volume_t>(
                std::lround(clampVolume(volume) * static_cast<float>(PA_VOLUME_NORM)));
            pa_cvolume_set(&query.volume, query.volume.channels, value);
            await(mainloop_, pa_context_set_source_volume_by_name(context_, uniqueId.c_str(),
                                                                  &query.volume, onSuccess, &wait));
        }
        pa_threaded_mainloop_unlock(mainloop_);
    }
    if (!query.found) {
        setError(error, Error(kAudioDeviceErrorDomain, int(AudioDeviceError::NoSuchDevice),
                              "No source " + uniqueId));
        return false;
    }
    if (!wait.succeeded) {
        setError(error, Error(kAudioDeviceErrorDomain, int(AudioDeviceError::Refused),
                              "The server refused the volume of " + uniqueId));
        return false;
    }
    return true;
}

bool PulseAudioDevice::openStream(AudioDirection direction) {
    const bool playout = direction == AudioDirection::Playout;
    if ((playout ? playStream_ : recordStream_) != nullptr) {
        return true;
    }
    pa_sample_spec format{PA_SAMPLE_S16LE, settings_.sampleRate,
                          static_cast<std::uint8_t>(playout ? settings_.playoutChannels
                                                            : settings_.recordingChannels)};
    // At 48000 Hz in stereo, 192000 bytes a second make a block of 1920 bytes.
    const std::uint32_t blockBytes =
        static_cast<std::uint32_t>(pa_bytes_per_second(&format) * kBlockMs / 1000);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    if (playout) {
        // The target fill of the playout buffer in whole blocks, at least one: 45 ms gives 4
        // blocks, 5 ms gives 1. A value of -1 in these fields leaves the choice to the server.
        attr.tlength =
            blockBytes * std::max<std::uint32_t>(1, settings_.playoutBufferMs / kBlockMs);
        attr.minreq = blockBytes;
        attr.fragsize = static_cast<std::uint32_t>(-1);
    } else {
        attr.tlength = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = blockBytes;
    }
    // Without a selection the device name passed is null, and the server picks its default.
    auto selected = playout ? selectedPlayoutDeviceId() : selectedRecordingDeviceId();
    int error = 0;
    pa_simple* stream = pa_simple_new(
        settings_.server.empty() ? nullptr : settings_.server.c_str(),
        settings_.applicationName.c_str(), playout ? PA_STREAM_PLAYBACK : PA_STREAM_RECORD,
        selected ? selected->c_str() : nullptr, playout ? "playout" : "capture", &format, nullptr,
        &attr, &error);
    if (stream == nullptr) {
        log::error(kTag, std::string("Cannot open the ") + (playout ? "playout" : "capture") +
                             " stream: " + pa_strerror(error));
        return false;
    }
    (playout ? playStream_ : recordStream_) = stream;
    return true;
}

void PulseAudioDevice::closeStream(AudioDirection direction) {
    pa_simple*& stream = direction == AudioDirection::Playout ? playStream_ : recordStream_;
    if (stream != nullptr) {
        pa_simple_free(stream);
        stream = nullptr;
    }
}

// An open stream was made for one device, so moving means closing it and opening another, when
// `openStream` reads the new selection. The stop also ends the initialisation, hence the init
// before each start.
void PulseAudioDevice::selectionChanged(AudioDirection direction) {
    if (direction == AudioDirection::Playout && playing()) {
        stopPlayout();
        initPlayout();
        startPlayout();
    } else if (direction == AudioDirection::Recording && recording()) {
        stopRecording();
        initRecording();
        startRecording();
    }
}

bool PulseAudioDevice::readRecordedBlock(std::span<std::int16_t> block) {
    int error = 0;
    // Blocks until a whole block has been captured, which is what paces the recording thread.
    if (pa_simple_read(recordStream_, block.data(), block.size_bytes(), &error) < 0) {
        log::error(kTag, std::string("Capture failed: ") + pa_strerror(error));
        reportError(AudioDirection::Recording);
        return false;
    }
    // Latency is asked for on the first block and then on every tenth, about ten times a second.
    // It comes in microseconds, so 23400 becomes 23 ms, and the cap at 1000 keeps the value within
    // 16 bits.
    if (blockCounter_++ % 10 == 0) {
        pa_usec_t latency = pa_simple_get_latency(recordStream_, &error);
        recordingDelayMs_ = static_cast<std::uint16_t>(std::min<pa_usec_t>(latency / 1000, 1000));
    }
    return true;
}

bool PulseAudioDevice::writePlayoutBlock(std::span<const std::int16_t> block) {
    int error = 0;
    // Returns once the stream's buffer has taken the block, so a full buffer is what holds the
    // playout thread to real time.
    if (pa_simple_write(playStream_, block.data(), block.size_bytes(), &error) < 0) {
        log::error(kTag, std::string("Playout failed: ") + pa_strerror(error));
        reportError(AudioDirection::Playout);
        return false;
    }
    pa_usec_t latency = pa_simple_get_latency(playStream_, &error);
    playoutDelayMs_ = static_cast<std::uint16_t>(std::min<pa_usec_t>(latency / 1000, 1000));
    return true;
}

}  // namespace platform::audio
