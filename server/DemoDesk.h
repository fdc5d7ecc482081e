#pragma once

#include "responses/Response.pb.h"
#include "server/ConferenceMedia.h"
#include "server/DemoConference.h"
#include "server/Replier.h"
#include "server/ServerSettings.h"

#include <asio.hpp>

#include <map>
#include <memory>
#include <string>

namespace ombrel::server {

// The session server's demonstration conferences: one is made for each request
// (13020), before any log-in, with a manager of its own on the conference ports and
// the voices of the settings; each is let go when it ends. Anybody may ask, so at
// most `maxDemoConferences` run at once. All on the server's thread.
class DemoDesk {
  public:
    DemoDesk(asio::io_context& context, Replier& replier, const ServerSettings& settings,
             ManagerSettings conferenceSettings, ConferenceMediaMaker* mediaMaker);

    static bool handles(int kind) {
        return kind == OMRequestRoot::kCreateDemoConferenceRequestFieldNumber;
    }
    // The demonstration needs no account.
    static bool allowedAnonymously(int kind) { return handles(kind); }

    OMResponse create();
    void stop();

    // Absent for a demonstration that is not running (ids in their 16 wire bytes).
    MasterConnectionStatus masterStatus(const std::string& conferenceId,
                                        const std::string& userId) const;
    MasterConnectionStatus voiceStatus(const std::string& conferenceId,
                                       const std::string& voiceId) const;

  private:
    const DemoConference* running(const std::string& conferenceId) const;

    asio::io_context& context_;
    Replier& replier_;
    const ServerSettings& settings_;
    const ManagerSettings conferenceSettings_;
    ConferenceMediaMaker* mediaMaker_;
    std::map<std::string, std::shared_ptr<DemoConference>> demos_;
    // The ends posted by the demonstrations find the desk only while it lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrel::server
