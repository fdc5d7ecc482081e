#pragma once

#include "server/ConferenceMedia.h"

#include <atomic>
#include <memory>
#include <string>

namespace ombrel::testing {

// The stand-in's conference media without an engine: each master offer, and each
// offer to a demonstration's voice, is answered at once with a fixed answer and one
// candidate, so that joins run end to end in the domain tests while the clients'
// media are recorded.
class CannedServerMedia final : public ombrel::server::ConferenceMediaMaker {
  public:
    static constexpr const char* kAnswerSdp =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 111\r\n"
        "a=ssrc:4242 cname:server\r\n";
    static constexpr const char* kCandidate =
        "candidate:1 1 udp 2130706431 127.0.0.1 40000 typ host";

    std::unique_ptr<ombrel::server::ConferenceMedia> makeMedia(
        asio::io_context& serverContext, const std::string& conferenceId) override;
    void stop() override {}

    // How many master offers were answered.
    int answered() const { return answered_.load(); }

  private:
    std::atomic<int> answered_{0};
};

}  // namespace ombrel::testing
