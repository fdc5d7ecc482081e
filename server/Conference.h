#pragma once

#include "server/ConferenceMedia.h"
#include "server/PeerConnection.h"
#include "server/Replier.h"

#include <asio.hpp>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace ombrel::server {

// One conference and its manager: a listener of its own on which the invited users
// join, leave and relay their offers and answers to one another. A join that carries
// an offer gets the answer of the conference's own master peer connection for that
// participant, when the server has media. Lives on the server's thread.
class Conference : public PeerConnectionListener, public std::enable_shared_from_this<Conference> {
  public:
    struct Events {
        // A push for the main sessions of `userId`.
        std::function<void(const std::string& userId, const OMPushUp& push)> pushToUser;
        // The last participant has left: the conference is over.
        std::function<void(const std::string& conferenceId)> ended;
    };

    Conference(asio::io_context& context, Replier& replier, std::size_t maxFrameSize,
               std::string conferenceId, std::string ownerId, std::set<std::string> invited,
               Events events, ConferenceMediaMaker* mediaMaker = nullptr);

    // Listens on the first free port of the range on `host`; false when none is free.
    bool listen(const std::string& host, std::uint16_t first, std::uint16_t last);
    void close();

    const std::string& id() const { return id_; }
    const std::string& securityToken() const { return securityToken_; }
    const std::string& ownerId() const { return ownerId_; }
    const std::set<std::string>& invited() const { return invited_; }
    std::uint16_t port() const { return port_; }
    // Absent when the conference has no media or `userId` no master connection.
    MasterConnectionStatus masterStatus(const std::string& userId) const;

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

    void accept();
    bool admits(const std::string& conferenceId, const std::string& token,
                const std::string& userId) const;
    void join(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    void joinWithOffer(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    void masterAnswered(const std::string& userId,
                        std::optional<OMConferenceJoinedResponse::Answer> answer,
                        const platform::Error& error);
    void admit(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
               const OMConferenceJoinedResponse::Answer* answer);
    void leave(const std::string& userId);
    void pushStatus(const std::string& userId, OMConferenceUserStatus status);
    void pushToParticipant(const std::string& userId, const OMPushUp& push);

    asio::io_context& context_;
    asio::ip::tcp::acceptor acceptor_;
    Replier& replier_;
    std::size_t maxFrameSize_;
    std::string id_;
    std::string securityToken_;
    std::string ownerId_;
    std::set<std::string> invited_;
    Events events_;
    std::uint16_t port_ = 0;
    bool joinedOnce_ = false;
    bool closed_ = false;
    std::map<std::string, Participant> participants_;
    std::map<std::uint64_t, std::shared_ptr<PeerConnection>> connections_;
    ConferenceMediaMaker* mediaMaker_;
    std::unique_ptr<ConferenceMedia> media_;        // made on the first join with an offer
    std::map<std::string, PendingJoin> answering_;  // by user id
};

}  // namespace ombrel::server
