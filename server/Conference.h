#pragma once

#include "envelope/ClientCommon.pb.h"
#include "server/ConferenceMedia.h"
#include "server/ConferenceWhispers.h"
#include "server/ManagerConnections.h"
#include "server/PeerConnection.h"
#include "server/Replier.h"
#include "server/RequestJournal.h"

#include <asio.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace ombrel::server {

// One conference and its manager: a listener of its own on which the invited users
// join, leave and relay their offers and answers to one another. Each invited user has
// a security token of their own; a join names the user and carries that user's token,
// and from then on the connection acts for that user only. A join that carries an
// offer gets the answer of the conference's own master peer connection for that
// participant, when the server has media. Lives on the server's thread.
class Conference : public PeerConnectionListener, public std::enable_shared_from_this<Conference> {
  public:
    struct Events {
        // A push for the main sessions of `userId`.
        std::function<void(const std::string& userId, const OMPushUp& push)> pushToUser;
        // The conference is over (its last participant has left, or nobody joined).
        std::function<void(const std::string& conferenceId)> ended;
    };
    using Settings = ManagerSettings;

    Conference(asio::io_context& context, Replier& replier, Settings settings,
               std::string conferenceId, std::string ownerId, std::set<std::string> invited,
               Events events, ConferenceMediaMaker* mediaMaker = nullptr);

    // Listens on the first free port of the range on `host`; false when none is free.
    bool listen(const std::string& host, std::uint16_t first, std::uint16_t last);
    void close();

    const std::string& id() const { return id_; }
    // The token that admits `userId`; empty when the user is not invited.
    std::string securityTokenFor(const std::string& userId) const;
    // Whether `token` is the one that admits `userId` to this open conference.
    bool admits(const std::string& userId, const std::string& token) const {
        return admits(id_, token, userId);
    }
    // Invites `userId` with a token of its own; false when already invited.
    bool invite(const std::string& userId);
    // What the server presents the conference with.
    const OMConferenceInfo& info() const { return info_; }
    void setInfo(OMConferenceInfo info) { info_ = std::move(info); }
    const std::string& ownerId() const { return ownerId_; }
    const std::set<std::string>& invited() const { return invited_; }
    bool hasJoined(const std::string& userId) const { return participants_.contains(userId); }
    std::uint16_t port() const { return port_; }
    bool isClosed() const { return closed_; }
    // Absent when the conference has no media or `userId` no master connection.
    MasterConnectionStatus masterStatus(const std::string& userId) const;

    // Sends `push` on the conference connection of `userId`; false when that user
    // has none (a test's way to send what this server never sends by itself).
    bool pushToParticipantConnection(const std::string& userId, const OMPushUp& push);
    // Resets the conference connection of `userId`, as if the network failed under
    // it; false when that user has none.
    bool resetParticipantConnection(const std::string& userId);

    // Requests of the conference, whether on its own listener or on a main session.
    void handle(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);

    void peerConnectionDidReceive(PeerConnection& connection,
                                  const OMClientMessageDown& message) override;
    void peerConnectionDidClose(PeerConnection& connection) override;

  private:
    struct Participant {
        std::weak_ptr<PeerConnection> connection;
        OMDeviceType deviceType = OM_DEVICE_TYPE_MAC;
    };
    // A join whose master offer is being answered.
    struct PendingJoin {
        std::weak_ptr<PeerConnection> connection;
        OMRequest request;
    };

    bool admits(const std::string& conferenceId, const std::string& token,
                const std::string& userId) const;
    // Whether `connection` may act for `userId` with `token`; answers the refusal.
    bool actsFor(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                 const std::string& conferenceId, const std::string& token,
                 const std::string& userId);
    void join(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    // A decline or a later answer of an invited user, on a connection of its own: the
    // participants hear of it as the user's status.
    template <typename Message>
    void answerInvitation(const std::shared_ptr<PeerConnection>& connection,
                          const OMRequest& request, const Message& answer,
                          OMConferenceUserStatus status);
    // The whisper requests: only between participants on the air (`partnerId` empty
    // for the leave, which names only its sender). Each goes on to the partner's
    // conference connection as the matching push.
    template <typename Message>
    bool whisperAllowed(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                        const Message& message, const std::string& partnerId);
    void inviteToWhisper(const std::shared_ptr<PeerConnection>& connection,
                         const OMRequest& request);
    template <typename Message>
    void answerWhisper(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                       const Message& answer, bool accepted);
    // Ends the whispers and whisper invitations of `userId`; its partners hear of it.
    void endWhispersOf(const std::string& userId);
    void joinWithOffer(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    void masterAnswered(const std::string& userId,
                        std::optional<OMConferenceJoinedResponse::Answer> answer,
                        const platform::Error& error);
    void admit(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
               const OMConferenceJoinedResponse::Answer* answer);
    // After a join that failed: with nobody in, the engine goes at once.
    void joinFailed();
    void leave(const std::string& userId);
    void end(OMConferenceStatus status);
    void armUnjoinedTimer();
    void pushStatus(const std::string& userId, OMConferenceUserStatus status);
    void pushToParticipant(const std::string& userId, const OMPushUp& push);
    // The open conference connection of a participant, or none.
    std::shared_ptr<PeerConnection> participantConnection(const std::string& userId) const;

    asio::io_context& context_;
    asio::steady_timer unjoinedTimer_;
    Replier& replier_;
    Settings settings_;
    ManagerConnections managerConnections_;
    std::string id_;
    std::string ownerId_;
    std::set<std::string> invited_;
    std::map<std::string, std::string> tokens_;  // user id -> security token
    OMConferenceInfo info_;
    ConferenceWhispers whispers_;
    Events events_;
    std::uint16_t port_ = 0;
    bool closed_ = false;
    std::map<std::string, Participant> participants_;
    ConferenceMediaMaker* mediaMaker_;
    std::unique_ptr<ConferenceMedia> media_;        // made on a join with an offer
    std::map<std::string, PendingJoin> answering_;  // by user id
};

}  // namespace ombrel::server
