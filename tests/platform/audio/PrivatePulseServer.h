#pragma once

#include "platform/audio/PulseAudioDevice.h"
#include "tests/platform/audio/TemporaryFolder.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace ombrel::test {

inline constexpr const char* kPrivateSink = "ombrel_test_sink";

// A PulseAudio server of the test's own, with one null sink (kPrivateSink) and the
// modules a test adds (each "module-name arguments"), on a socket in a temporary
// folder; stopped with the object.
class PrivatePulseServer {
  public:
    explicit PrivatePulseServer(const std::vector<std::string>& moreModules = {});
    ~PrivatePulseServer();
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    bool answers() const { return answers_; }
    platform::audio::PulseAudioSettings settings() const;
    // pactl against this server.
    int pactl(const std::string& arguments) const;

  private:
    TemporaryFolder folder_;
    std::string server_;
    pid_t pid_ = 0;
    bool answers_ = false;
};

}  // namespace ombrel::test
