#pragma once

#include "envelope/ClientCommon.pb.h"
#include "platform/error/Error.h"
#include "pushes/PushUp.pb.h"
#include "responses/Response.pb.h"
#include "server/AccountDesk.h"
#include "server/AccountStore.h"
#include "server/ConferenceMedia.h"
#include "server/LoginScript.h"
#include "server/RequestJournal.h"
#include "server/ServerScript.h"
#include "server/ServerSettings.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace asio {
class io_context;
}

namespace ombrel::server {

class SessionService;

// The stand-in session server: a listener for the session protocol and a conference
// manager per conference, all on one io_context thread of its own. Its public calls
// are safe from any thread; the scripting ones let tests bend its behaviour. With a
// media maker, each conference answers the master offers of its joins with peer
// connections of its own; without one, joins carry no answer.
class SessionServer {
  public:
    SessionServer(ServerSettings settings, AccountStore accounts,
                  std::shared_ptr<ConferenceMediaMaker> media = nullptr);
    ~SessionServer();
    SessionServer(const SessionServer&) = delete;
    SessionServer& operator=(const SessionServer&) = delete;

    static constexpr std::string_view kErrorDomain = "SessionServerErrorDomain";

    // Binds the listener and starts the server's thread; false with `error` set when the
    // address cannot be had.
    bool start(platform::Error* error);
    // Closes every connection and listener and joins the thread. Idempotent.
    void stop();

    const std::string& host() const { return settings_.host; }
    // The port the session listener got (useful when the setting is 0).
    std::uint16_t port() const { return port_; }

    // Scripting: how given request kinds are answered, frame splitting, refusals.
    ServerScript& script() { return *script_; }
    // Scripting of the log-ins: the version check's answer, token refusals, the
    // social log-in.
    LoginScript& loginScript() { return *loginScript_; }
    // What the server received, on which connection.
    const RequestJournal& journal() const { return *journal_; }

    // Sends `push` to every logged-in session of `userId` (16 wire bytes of its GUID).
    void pushToUser(const std::string& userId, const OMPushUp& push);
    // Ends the logged-in connections of `userId` (16 wire bytes of its GUID), as if
    // the network failed (a reset) or in order.
    void resetUserConnections(const std::string& userId);
    void closeUserConnections(const std::string& userId);
    // Stops taking session connections, and takes them again on the same port: in
    // between, connects are refused at once, as when the server is out of reach,
    // while the connections already up and the conference managers carry on.
    // False with `error` set when the port cannot be had again.
    void stopSessionListener();
    bool restartSessionListener(platform::Error* error);
    // The favourites the server answers `userId` (16 wire bytes of its GUID) with.
    void setFavorites(const std::string& userId, std::vector<OMFavorite> favorites);
    // Adds an ended conference to the history of `userId` (16 wire bytes of its
    // GUID), as if it had been held: dates and statuses of the test's choosing.
    void addEndedConference(const std::string& userId, OMEndedConferenceActivity ended);
    // The mails the server would have sent (password resets, activation mails).
    std::vector<SentMail> sentMails() const;

    // Replaces the groups of `userId` (16 wire bytes of its GUID) as the server holds
    // them: groups of kinds, or without ids, that it never makes itself.
    void setGroups(const std::string& userId, std::vector<OMGroup> groups);

    // Sends `push` to every session connection, logged in or not.
    void pushToAll(const OMPushUp& push);
    // Writes `bytes` as they stand to every session connection: malformed or oversize
    // frames.
    void sendRawToAll(const std::string& bytes);

    // The server's side of the master connection of `userId` in `conferenceId`: Absent
    // when there is none, or when the server's thread does not answer within `wait`.
    MasterConnectionStatus masterConnection(
        const std::string& conferenceId, const std::string& userId,
        std::chrono::milliseconds wait = std::chrono::seconds(5));
    // Sends `push` on the conference connection of `userId` in `conferenceId` (16
    // wire bytes each): any push, also one this server never sends by itself. False
    // when the user has no conference connection there.
    bool pushOnConferenceConnection(const std::string& conferenceId, const std::string& userId,
                                    const OMPushUp& push);
    // Resets the conference connection of `userId` in `conferenceId` (16 wire bytes
    // each), as if the network failed under it. False when the user has none there.
    bool resetConferenceConnection(const std::string& conferenceId, const std::string& userId);
    MasterConnectionState masterConnectionState(const std::string& conferenceId,
                                                const std::string& userId) {
        return masterConnection(conferenceId, userId).state;
    }
    // The server's side of the peer connection of a demonstration's voice (16 wire
    // bytes each): Absent as above. A demonstration's master is masterConnection's.
    MasterConnectionStatus demoVoiceConnection(
        const std::string& conferenceId, const std::string& voiceId,
        std::chrono::milliseconds wait = std::chrono::seconds(5));

  private:
    // Runs `work` on the server's thread and waits for it.
    void onServerThread(std::function<void(SessionService&)> work);
    // What `ask` finds on the server's thread; Absent when it does not answer in `wait`.
    MasterConnectionStatus statusOnServerThread(
        std::function<MasterConnectionStatus(SessionService&)> ask, std::chrono::milliseconds wait);

    ServerSettings settings_;
    std::shared_ptr<ServerScript> script_;
    std::shared_ptr<LoginScript> loginScript_;
    std::shared_ptr<RequestJournal> journal_;
    // Before the io_context and the service: it outlives the media of every conference.
    std::shared_ptr<ConferenceMediaMaker> media_;
    std::unique_ptr<asio::io_context> context_;
    std::shared_ptr<SessionService> service_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

}  // namespace ombrel::server
