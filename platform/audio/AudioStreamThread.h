#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace platform::audio {

// A thread of its own that runs one stream of a device: `step` is called again and
// again until `stop` or until it returns false. Each step moves one 10 ms block
// and paces itself (a blocking read or write, or a sleep).
class AudioStreamThread {
  public:
    AudioStreamThread() = default;
    ~AudioStreamThread();
    AudioStreamThread(const AudioStreamThread&) = delete;
    AudioStreamThread& operator=(const AudioStreamThread&) = delete;

    // `name` is at most 15 characters (the kernel's limit for thread names).
    void start(std::string name, std::function<bool()> step);
    // Waits for the running step to end. Never called from the thread itself.
    void stop();
    bool running() const { return running_.load(); }
    bool stopRequested() const { return stopRequested_.load(); }

  private:
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
};

}  // namespace platform::audio
