/*
 * Runs a step function on one thread until it returns false or a stop is requested; two atomics
 * carry the state between that loop and its controller.
 */
#include "platform/audio/AudioStreamThread.h"

#include <pthread.h>

namespace platform::audio {

AudioStreamThread::~AudioStreamThread() {
    stop();
}

void AudioStreamThread::start(std::string name, std::function<bool()> step) {
    // Joins any earlier thread: assigning over a joinable std::thread would end the process.
    stop();
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread([this, name = std::move(name), step = std::move(step)] {
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        while (!stopRequested_.load() && step()) {
        }
        running_ = false;
    });
}

void AudioStreamThread::stop() {
    stopRequested_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = false;
}

}  // namespace platform::audio
