/*
 * Creates demonstrations on request and keeps each in a map under its conference id while it runs.
 * create() starts the listener first and then answers with the host, port and id the client needs
 * to join. A demonstration that ends by itself is erased through the callback given to it, while
 * stop() takes all of them out and closes them.
 */
#include "server/DemoDesk.h"

#include "platform/log/Log.h"
#include "server/ServerIds.h"

namespace ombrel::server {

namespace {

constexpr std::string_view kTag = "DemoDesk";

OMResponse busy() {
    OMResponse response;
    response.MutableExtension(OMResponseRoot::error_response)
        ->MutableExtension(OMResponseRoot::transient_error_response);
    return response;
}

}  // namespace

DemoDesk::DemoDesk(asio::io_context& context, Replier& replier, const ServerSettings& settings,
                   ManagerSettings conferenceSettings, ConferenceMediaMaker* mediaMaker)
    : context_(context),
      replier_(replier),
      settings_(settings),
      conferenceSettings_(std::move(conferenceSettings)),
      mediaMaker_(mediaMaker) {}

OMResponse DemoDesk::create() {
    // One that has ended still counts until its posted callback has erased it.
    if (demos_.size() >= settings_.maxDemoConferences) {
        platform::log::warning(kTag, "too many demonstrations at once");
        return busy();
    }
    // The callback may run after the desk is destroyed. alive_ goes with the desk, so the weak
    // pointer is tested before demos_ is touched.
    auto ended = [this, alive = std::weak_ptr(alive_)](const std::string& id) {
        if (!alive.expired()) {
            demos_.erase(id);
        }
    };
    auto demo = std::make_shared<DemoConference>(context_, replier_, conferenceSettings_, newId(),
                                                 settings_.demoVoices, ended, mediaMaker_);
    if (!demo->listen(settings_.host, settings_.conferencePortFirst,
                      settings_.conferencePortLast)) {
        platform::log::warning(kTag, "no free port for a demonstration manager");
        return busy();
    }
    // Stored only once it listens: one that found no port is released on return and takes no place
    // under the limit.
    demos_[demo->id()] = demo;

    OMResponse response;
    auto* created = response.MutableExtension(OMResponseRoot::demo_conference_created_response);
    created->set_conference_manager_host(settings_.host);
    created->set_conference_manager_port(demo->port());
    created->set_conference_id(demo->id());
    return response;
}

void DemoDesk::stop() {
    auto demos = std::move(demos_);
    for (auto& [id, demo] : demos) {
        demo->close();
    }
}

const DemoConference* DemoDesk::running(const std::string& conferenceId) const {
    // The pointer is good only until the demonstration is erased, so callers use it at once and do
    // not keep it.
    auto found = demos_.find(conferenceId);
    return found == demos_.end() ? nullptr : found->second.get();
}

MasterConnectionStatus DemoDesk::masterStatus(const std::string& conferenceId,
                                              const std::string& userId) const {
    const DemoConference* demo = running(conferenceId);
    return demo ? demo->masterStatus(userId) : MasterConnectionStatus{};
}

MasterConnectionStatus DemoDesk::voiceStatus(const std::string& conferenceId,
                                             const std::string& voiceId) const {
    const DemoConference* demo = running(conferenceId);
    return demo ? demo->voiceStatus(voiceId) : MasterConnectionStatus{};
}

}  // namespace ombrel::server
