/*
 * Owns the io_context, the thread that runs it and the service that does the protocol work, and
 * carries calls from other threads over to that thread. start() binds first and then starts the
 * thread; stop() closes everything on that thread before joining it. In between, most calls go
 * through onServerThread(), which blocks until the work is done, or statusOnServerThread(), which
 * gives up after a while. When the thread is not running, both return without doing the work.
 */
#include "server/SessionServer.h"

#include "platform/runloop/ThreadName.h"
#include "server/SessionService.h"

#include <asio.hpp>

#include <future>

namespace ombrel::server {

// The service takes a reference to the context and a bare pointer to the media maker, so both
// members are declared, and therefore built, before it and destroyed after it.
SessionServer::SessionServer(ServerSettings settings, AccountStore accounts,
                             std::shared_ptr<ConferenceMediaMaker> media)
    : settings_(std::move(settings)),
      script_(std::make_shared<ServerScript>()),
      loginScript_(std::make_shared<LoginScript>()),
      journal_(std::make_shared<RequestJournal>()),
      media_(std::move(media)),
      context_(std::make_unique<asio::io_context>()),
      service_(std::make_shared<SessionService>(*context_, settings_, std::move(accounts), script_,
                                                media_.get(), journal_, loginScript_)) {}

SessionServer::~SessionServer() {
    stop();
}

bool SessionServer::start(platform::Error* error) {
    std::string failure;
    // Listening starts on the caller's thread, which is possible because nothing runs the context
    // yet. It also gives run() work to wait for; without any it would return at once.
    port_ = service_->listen(&failure);
    if (port_ == 0) {
        platform::setError(error, platform::Error{std::string(kErrorDomain), 1, failure});
        return false;
    }
    thread_ = std::thread([this] {
        platform::setCurrentThreadName("SessionServer");
        context_->run();
    });
    return true;
}

void SessionServer::stop() {
    // A server that never started, or has already stopped, has no thread to join; this makes a
    // second stop() and the destructor's call harmless.
    if (!thread_.joinable()) {
        return;
    }
    // The service is closed on its own thread, where its handlers run. The context is stopped
    // after it, in the same handler, so that run() returns even if other work is still pending.
    asio::post(*context_, [service = service_, context = context_.get()] {
        service->stop();
        context->stop();
    });
    thread_.join();
    // Only after the join, when no handler on the server's thread can still use the password
    // workers or the media.
    service_->stopWorkers();
    if (media_) {
        media_->stop();
    }
}

// Must not be called from the server's own thread: it would wait for a handler that only that
// thread can run.
void SessionServer::onServerThread(std::function<void(SessionService&)> work) {
    if (!thread_.joinable()) {
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference works because the caller stays in wait() until the handler has used
    // `work` and `done`.
    asio::post(*context_, [&] {
        work(*service_);
        done.set_value();
    });
    finished.wait();
}

void SessionServer::pushToUser(const std::string& userId, const OMPushUp& push) {
    onServerThread([&](SessionService& service) { service.pushToUser(userId, push); });
}

void SessionServer::resetUserConnections(const std::string& userId) {
    onServerThread([&](SessionService& service) { service.dropUserConnections(userId, true); });
}

void SessionServer::closeUserConnections(const std::string& userId) {
    onServerThread([&](SessionService& service) { service.dropUserConnections(userId, false); });
}

void SessionServer::stopSessionListener() {
    onServerThread([](SessionService& service) { service.stopListening(); });
}

bool SessionServer::restartSessionListener(platform::Error* error) {
    std::string failure;
    // Stays false when the server's thread is not running, so that case is reported as a failure
    // too.
    bool listening = false;
    onServerThread([&](SessionService& service) { listening = service.listenAgain(&failure); });
    if (!listening) {
        platform::setError(error, platform::Error{std::string(kErrorDomain), 1, failure});
    }
    return listening;
}

void SessionServer::setGroups(const std::string& userId, std::vector<OMGroup> groups) {
    onServerThread(
        [&](SessionService& service) { service.replaceGroups(userId, std::move(groups)); });
}

std::vector<SentMail> SessionServer::sentMails() const {
    // Reads the outbox directly, not through the server's thread, so it also answers after stop().
    return service_->mailOutbox()->mails();
}

void SessionServer::addEndedConference(const std::string& userId, OMEndedConferenceActivity ended) {
    onServerThread(
        [&](SessionService& service) { service.addEndedConference(userId, std::move(ended)); });
}

void SessionServer::setFavorites(const std::string& userId, std::vector<OMFavorite> favorites) {
    onServerThread([&](SessionService& service) { service.setFavorites(userId, favorites); });
}

void SessionServer::pushToAll(const OMPushUp& push) {
    onServerThread([&](SessionService& service) { service.pushToAll(push); });
}

void SessionServer::sendRawToAll(const std::string& bytes) {
    onServerThread([&](SessionService& service) { service.sendRawToAll(bytes); });
}

bool SessionServer::pushOnConferenceConnection(const std::string& conferenceId,
                                               const std::string& userId, const OMPushUp& push) {
    bool sent = false;
    onServerThread([&](SessionService& service) {
        sent = service.pushOnConferenceConnection(conferenceId, userId, push);
    });
    return sent;
}

bool SessionServer::resetConferenceConnection(const std::string& conferenceId,
                                              const std::string& userId) {
    bool reset = false;
    onServerThread([&](SessionService& service) {
        reset = service.resetConferenceConnection(conferenceId, userId);
    });
    return reset;
}

MasterConnectionStatus SessionServer::masterConnection(const std::string& conferenceId,
                                                       const std::string& userId,
                                                       std::chrono::milliseconds wait) {
    // The ids are captured by value: after a timeout the question may still run when the caller's
    // strings are gone.
    return statusOnServerThread(
        [conferenceId, userId](SessionService& service) {
            return service.masterStatus(conferenceId, userId);
        },
        wait);
}

MasterConnectionStatus SessionServer::demoVoiceConnection(const std::string& conferenceId,
                                                          const std::string& voiceId,
                                                          std::chrono::milliseconds wait) {
    return statusOnServerThread(
        [conferenceId, voiceId](SessionService& service) {
            return service.demoVoiceStatus(conferenceId, voiceId);
        },
        wait);
}

MasterConnectionStatus SessionServer::statusOnServerThread(
    std::function<MasterConnectionStatus(SessionService&)> ask, std::chrono::milliseconds wait) {
    if (!thread_.joinable()) {
        return {};
    }
    // Shared, so that a late answer after the wait has given up writes to nothing freed.
    auto status = std::make_shared<std::promise<MasterConnectionStatus>>();
    auto answered = status->get_future();
    // The handler owns what it touches: the service, the promise and the question. The caller may
    // leave before it runs, which onServerThread() does not allow.
    asio::post(*context_, [service = service_, status, ask = std::move(ask)] {
        status->set_value(ask(*service));
    });
    if (answered.wait_for(wait) != std::future_status::ready) {
        return {};
    }
    return answered.get();
}

}  // namespace ombrel::server
