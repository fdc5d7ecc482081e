#pragma once

#include "server/ConferenceMedia.h"
#include "server/DemoVoice.h"
#include "server/ManagerConnections.h"
#include "server/PeerConnection.h"
#include "server/Replier.h"

#include <asio.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ombrel::server {

// One demonstration conference and its manager: a listener of its own, on which one
// user who needs no account joins with the offer of a master connection, offers a
// peer connection to each of the server's voices, and leaves. The voices are
// participants of the server's own; each answers the user's offer with a peer
// connection that sends its own signal (41020). No request carries a token: the
// first join names the demonstration's user, and from then on only that user, on
// that connection, acts in it. It ends when its user leaves, when that connection
// goes, or when nobody joins in time. Lives on the server's thread.
class DemoConference : public PeerConnectionListener,
                       public std::enable_shared_from_this<DemoConference> {
  public:
    using Settings = ManagerSettings;
    // The demonstration is over; called from a post, never from its own call.
    using Ended = std::function<void(const std::string& conferenceId)>;

    DemoConference(asio::io_context& context, Replier& replier, Settings settings,
                   std::string conferenceId, const std::vector<DemoVoice>& voices, Ended ended,
                   ConferenceMediaMaker* mediaMaker = nullptr);

    // Listens on the first free port of the range on `host`; false when none is free.
    bool listen(const std::string& host, std::uint16_t first, std::uint16_t last);
    void close();

    const std::string& id() const { return id_; }
    std::uint16_t port() const { return port_; }
    bool isClosed() const { return closed_; }
    // Absent without media, or for anybody but the joined user.
    MasterConnectionStatus masterStatus(const std::string& userId) const;
    // The server's end of the peer connection of the voice `voiceId` (16 wire bytes).
    MasterConnectionStatus voiceStatus(const std::string& voiceId) const;

    void peerConnectionDidReceive(PeerConnection& connection,
                                  const OMClientMessageDown& message) override;
    void peerConnectionDidClose(PeerConnection& connection) override;

  private:
    struct Voice {
        std::string id;  // 16 wire bytes, fresh for each demonstration
        DemoVoice signal;
    };

    void handle(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    // Whether `connection` may act for `userId` in `conferenceId`; answers the refusal.
    bool actsFor(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                 const std::string& conferenceId, const std::string& userId);
    void join(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    void masterAnswered(std::optional<OMConferenceJoinedResponse::Answer> answer,
                        const platform::Error& error);
    void admit(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
               const OMConferenceJoinedResponse::Answer* masterAnswer);
    void offers(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    void voiceAnswered(const std::string& voiceId,
                       std::optional<OMConferenceJoinedResponse::Answer> answer,
                       const platform::Error& error);
    const Voice* voice(const std::string& voiceId) const;
    void end();
    void armUnjoinedTimer();

    asio::io_context& context_;
    asio::steady_timer unjoinedTimer_;
    Replier& replier_;
    Settings settings_;
    ManagerConnections managerConnections_;
    std::string id_;
    std::vector<Voice> voices_;
    Ended ended_;
    ConferenceMediaMaker* mediaMaker_;
    std::uint16_t port_ = 0;
    bool closed_ = false;
    // The one user: named by the first join, admitted once the master is answered.
    std::string userId_;
    std::weak_ptr<PeerConnection> userConnection_;
    bool admitted_ = false;
    std::optional<OMRequest> pendingJoin_;    // the join whose master offer is being answered
    std::unique_ptr<ConferenceMedia> media_;  // made on the join with an offer
};

}  // namespace ombrel::server
