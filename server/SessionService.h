#pragma once

#include "server/AccountDesk.h"
#include "server/AccountStore.h"
#include "server/Conference.h"
#include "server/ConnectionFaultLog.h"
#include "server/ContactDesk.h"
#include "server/DemoDesk.h"
#include "server/DeskOutlet.h"
#include "server/DialInDesk.h"
#include "server/GroupDesk.h"
#include "server/ImportDesk.h"
#include "server/Listener.h"
#include "server/LoginDesk.h"
#include "server/LoginScript.h"
#include "server/MailInvitationDesk.h"
#include "server/MeetingDesk.h"
#include "server/PasswordChecker.h"
#include "server/PeerConnection.h"
#include "server/ProfileDesk.h"
#include "server/Replier.h"
#include "server/RequestJournal.h"
#include "server/ServerSettings.h"
#include "server/SessionTokens.h"

#include <asio.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ombrel::server {

// The session server's state and its answers: log-ins, presence, contacts, the
// repository loads and the creation of conferences. Everything runs on the server's
// one io_context thread.
class SessionService : public PeerConnectionListener,
                       public std::enable_shared_from_this<SessionService> {
  public:
    SessionService(asio::io_context& context, ServerSettings settings, AccountStore accounts,
                   std::shared_ptr<ServerScript> script, ConferenceMediaMaker* mediaMaker,
                   std::shared_ptr<RequestJournal> journal,
                   std::shared_ptr<LoginScript> loginScript = std::make_shared<LoginScript>());

    // Binds the session listener; the port it got, or 0 with `error` set.
    std::uint16_t listen(std::string* error);
    // Closes the session listeners, and binds them again on the port they had.
    void stopListening();
    bool listenAgain(std::string* error);
    void stop();
    // Once the io thread has ended: lets go of the password threads.
    void stopWorkers();

    void pushToUser(const std::string& userId, const OMPushUp& push);
    void pushToAll(const OMPushUp& push);
    void sendRawToAll(const std::string& bytes);
    MasterConnectionStatus masterStatus(const std::string& conferenceId,
                                        const std::string& userId) const;
    bool pushOnConferenceConnection(const std::string& conferenceId, const std::string& userId,
                                    const OMPushUp& push);
    MasterConnectionStatus demoVoiceStatus(const std::string& conferenceId,
                                           const std::string& voiceId) const {
        return demoDesk_.voiceStatus(conferenceId, voiceId);
    }
    bool resetConferenceConnection(const std::string& conferenceId, const std::string& userId);
    // Ends every logged-in connection of `userId`: with a reset, or in order.
    void dropUserConnections(const std::string& userId, bool reset);
    const std::shared_ptr<MailOutbox>& mailOutbox() const { return mailOutbox_; }
    void replaceGroups(const std::string& userId, std::vector<OMGroup> groups) {
        groupDesk_.replaceGroups(userId, std::move(groups));
    }
    void addEndedConference(const std::string& userId, OMEndedConferenceActivity ended) {
        endedConferences_[userId].push_back(std::move(ended));
    }
    void setFavorites(const std::string& userId, std::vector<OMFavorite> favorites) {
        contactDesk_.setFavorites(userId, std::move(favorites));
    }

    void peerConnectionDidReceive(PeerConnection& connection,
                                  const OMClientMessageDown& message) override;
    void peerConnectionDidClose(PeerConnection& connection) override;

  private:
    struct User {
        OMPresenceStatus presence = OM_PRESENCE_STATUS_OFFLINE;
        std::int64_t presenceTimestamp = 0;
        std::set<std::string> contacts;
        std::set<std::string> requestsSent;                    // users asked to become contacts
        std::map<std::string, std::int64_t> requestsReceived;  // asker -> time
    };

    void accepted(asio::ip::tcp::socket socket);
    // Binds the listeners on `port` (0: any free one); the port they got.
    std::uint16_t bindListeners(std::uint16_t port, std::string* error);
    void handle(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    // Checks the password off the io thread and answers when done.
    void checkPassword(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request);
    OMResponse logIn(PeerConnection& connection, const Account* account);
    // The connection's user is logged out there; offline once no session is left.
    void endSession(PeerConnection& connection);
    OMResponse loginFailed(OMLoginFailedError::Cause cause);
    OMResponse contactRequest(const std::string& userId, const std::string& contactId);
    OMResponse acceptContact(const std::string& userId, const std::string& askerId);
    OMResponse removeContact(const std::string& userId, const std::string& contactId);
    // A conference of `ownerId` with these accounts invited (the owner aside), for the
    // meeting; each guest hears of the invitation.
    OMResponse createConference(const std::string& ownerId, std::set<std::string> guests,
                                const std::string& meetingId);
    // The members of `ids` that have an account.
    std::set<std::string> accountsAmong(
        const google::protobuf::RepeatedPtrField<std::string>& ids) const;
    // The conference of a scheduled meet, started by its owner or one of its guests.
    OMResponse createConferenceFromMeet(const std::string& userId, const std::string& meetId);
    // Invites more members into a conference that `userId` is in: they hear of it as
    // new guests, the users invited before as more people invited.
    OMResponse inviteUsers(const std::string& userId, const OMInviteUserRequest& request);
    // The invitation push of `conference` for `guestId`, with that guest's token.
    void pushInvitation(const Conference& conference, const std::string& inviterId,
                        const google::protobuf::RepeatedPtrField<OMInvitation>& invitations,
                        const std::string& guestId);
    OMInvitation invitationOf(const std::string& guestId, std::int64_t now) const;
    // Keeps the ended conference in its invitees' histories, then lets it go.
    void conferenceEnded(const std::string& id);
    // The unread counters of `userId`, from the server's state: every type for a
    // request of type 0, else the types asked.
    OMResponse badgeCounters(const std::string& userId, const OMGetBadgeCounterRequest& request);
    void setPresence(const std::string& userId, OMPresenceStatus status);
    void pushToOtherSessions(const std::string& userId, std::uint64_t except, const OMPushUp& push);
    // What the desks may do: pushes that leave after the current answer.
    DeskOutlet deskOutlet();
    void pushPresenceTo(const std::string& receiverId, const std::string& userId);
    bool isOnline(const std::string& userId) const;

    OMShortProfile shortProfile(const Account& account) const;
    OMContactProfile contactProfile(const Account& account);
    OMPresenceStatus visiblePresence(const std::string& userId) const;
    Conference* conferenceFor(const OMRequest& request);

    asio::io_context& context_;
    ServerSettings settings_;
    std::shared_ptr<Listener> listener_;
    // On `settings_.secondHost`, same port: a session server that the version check
    // may name apart from the one it is asked on.
    std::shared_ptr<Listener> secondListener_;
    std::uint16_t port_ = 0;  // of the listeners, once bound
    std::shared_ptr<ConnectionFaultLog> faults_;
    AccountStore accounts_;
    PasswordChecker passwords_;
    SessionTokens tokens_;
    Replier replier_;
    std::map<std::uint64_t, std::shared_ptr<PeerConnection>> connections_;
    std::map<std::uint64_t, unsigned> logInsInFlight_;  // by connection id
    std::map<std::string, User> users_;
    std::map<std::string, std::shared_ptr<Conference>> conferences_;
    // What the history needs of a live conference: its start and who joined it.
    struct ConferenceRecord {
        std::int64_t startedAt = 0;
        std::set<std::string> joined;
    };
    std::map<std::string, ConferenceRecord> history_;
    std::map<std::string, std::vector<OMEndedConferenceActivity>> endedConferences_;  // by user
    ConferenceMediaMaker* mediaMaker_;  // null: conferences have no media
    const std::shared_ptr<RequestJournal> journal_;
    const std::shared_ptr<MailOutbox> mailOutbox_ = std::make_shared<MailOutbox>();
    AccountDesk accountDesk_{accounts_, mailOutbox_};
    ProfileDesk profileDesk_{accounts_, deskOutlet()};
    GroupDesk groupDesk_{deskOutlet()};
    LoginDesk loginDesk_;
    ContactDesk contactDesk_{accounts_, deskOutlet()};
    MeetingDesk meetingDesk_{accounts_, deskOutlet()};
    MailInvitationDesk mailInvitationDesk_{accounts_, deskOutlet()};
    DialInDesk dialInDesk_;
    ImportDesk importDesk_{context_,
                           accounts_,
                           replier_,
                           {[this](const std::string& userId, const std::string& memberId) {
                                return users_[userId].contacts.count(memberId) > 0;
                            },
                            [this](const std::string& userId, const std::string& memberId) {
                                users_[userId].contacts.insert(memberId);
                                users_[memberId].contacts.insert(userId);
                            }}};
    DemoDesk demoDesk_{context_,
                       replier_,
                       settings_,
                       {ConnectionLimits::of(settings_), faults_, settings_.acceptRetryDelay,
                        settings_.conferenceUnjoinedTimeout, journal_},
                       mediaMaker_};
};

}  // namespace ombrel::server
