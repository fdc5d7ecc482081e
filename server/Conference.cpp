#include "server/Conference.h"

#include "platform/log/Log.h"
#include "toolkit/KTGUID.h"

#include <utility>

namespace ombrel::server {

namespace {
constexpr std::string_view kTag = "Conference";
}

Conference::Conference(asio::io_context& context, Replier& replier, Settings settings,
                       std::string conferenceId, std::string ownerId, std::set<std::string> invited,
                       Events events, ConferenceMediaMaker* mediaMaker)
    : context_(context),
      listener_(
          std::make_shared<Listener>(context, "the conference manager", settings.acceptRetryDelay)),
      unjoinedTimer_(context),
      replier_(replier),
      settings_(std::move(settings)),
      id_(std::move(conferenceId)),
      ownerId_(std::move(ownerId)),
      invited_(std::move(invited)),
      events_(std::move(events)),
      mediaMaker_(mediaMaker) {
    invited_.insert(ownerId_);
    for (const auto& userId : invited_) {
        tokens_[userId] = KTGUID::random().string();
    }
}

bool Conference::listen(const std::string& host, std::uint16_t first, std::uint16_t last) {
    port_ = listener_->listen(
        host, first, last,
        [weak = weak_from_this()](asio::ip::tcp::socket socket) {
            if (auto self = weak.lock()) {
                self->accepted(std::move(socket));
            }
        },
        nullptr);
    if (port_ == 0) {
        return false;
    }
    armUnjoinedTimer();
    return true;
}

void Conference::accepted(asio::ip::tcp::socket socket) {
    if (closed_ || replier_.script()->refusesConnections()) {
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    auto connection =
        std::make_shared<PeerConnection>(std::move(socket), settings_.limits, settings_.faults);
    connections_[connection->id()] = connection;
    if (settings_.journal) {
        settings_.journal->connectionOpened(connection->id());
    }
    connection->start(weak_from_this());
}

void Conference::armUnjoinedTimer() {
    unjoinedTimer_.expires_after(settings_.unjoinedTimeout);
    unjoinedTimer_.async_wait([weak = weak_from_this()](asio::error_code error) {
        auto self = weak.lock();
        if (!self || error || self->closed_ || !self->participants_.empty()) {
            return;
        }
        if (!self->answering_.empty()) {
            self->armUnjoinedTimer();  // a join is under way: it decides
            return;
        }
        platform::log::info(kTag, "nobody joined: conference ended");
        self->end(OM_CONFERENCE_STATUS_MISSED);
    });
}

std::string Conference::securityTokenFor(const std::string& userId) const {
    auto found = tokens_.find(userId);
    return found == tokens_.end() ? std::string() : found->second;
}

void Conference::close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    listener_->close();
    unjoinedTimer_.cancel();
    for (auto& [userId, pending] : std::exchange(answering_, {})) {
        if (auto connection = pending.connection.lock(); connection && connection->isOpen()) {
            replier_.reply(connection, pending.request,
                           Replier::notFound("the conference has ended"));
        }
    }
    // Its release runs off this thread.
    media_.reset();
    auto connections = std::move(connections_);
    for (auto& [id, connection] : connections) {
        if (settings_.journal) {
            settings_.journal->connectionClosed(id);
        }
        connection->closeAfterWrites();
    }
}

void Conference::peerConnectionDidReceive(PeerConnection& connection,
                                          const OMClientMessageDown& message) {
    if (!message.has_request()) {
        return;
    }
    if (settings_.journal) {
        settings_.journal->requestReceived(connection.id(), Replier::requestKind(message.request()),
                                           message.request());
    }
    handle(connection.shared_from_this(), message.request());
}

void Conference::peerConnectionDidClose(PeerConnection& connection) {
    if (connections_.erase(connection.id()) != 0 && settings_.journal) {
        settings_.journal->connectionClosed(connection.id());
    }
    // A participant whose connection drops has left.
    for (auto& [userId, participant] : participants_) {
        auto joined = participant.connection.lock();
        if (!joined || joined.get() == &connection) {
            platform::log::info(kTag, "participant connection lost");
            leave(std::string(userId));
            return;
        }
    }
}

bool Conference::admits(const std::string& conferenceId, const std::string& token,
                        const std::string& userId) const {
    auto found = tokens_.find(userId);
    return !closed_ && conferenceId == id_ && found != tokens_.end() && !token.empty() &&
           token == found->second;
}

bool Conference::actsFor(const std::shared_ptr<PeerConnection>& connection,
                         const OMRequest& request, const std::string& conferenceId,
                         const std::string& token, const std::string& userId) {
    // A connection acts for the one user it has proved to be: the log-in of a main
    // session, or the join on the conference's own port.
    const bool join = request.HasExtension(OMRequestRoot::join_conference_request);
    if (connection->userId.empty() && !join) {
        replier_.reply(connection, request, Replier::notAuthorized("join first"));
        return false;
    }
    if (!connection->userId.empty() && connection->userId != userId) {
        replier_.reply(connection, request,
                       Replier::notAuthorized("a connection acts for its own user only"));
        return false;
    }
    if (!admits(conferenceId, token, userId)) {
        replier_.reply(connection, request,
                       Replier::notAuthorized("no such conference, or not invited"));
        return false;
    }
    return true;
}

void Conference::handle(const std::shared_ptr<PeerConnection>& connection,
                        const OMRequest& request) {
    if (request.HasExtension(OMRequestRoot::join_conference_request)) {
        join(connection, request);
        return;
    }
    if (request.HasExtension(OMRequestRoot::leave_conference_request)) {
        const auto& leaving = request.GetExtension(OMRequestRoot::leave_conference_request);
        if (!actsFor(connection, request, leaving.conference_id(), leaving.security_token(),
                     leaving.user_id())) {
            return;
        }
        if (!participants_.contains(leaving.user_id())) {
            replier_.reply(connection, request, Replier::notFound("not in this conference"));
            return;
        }
        // Answer before the end of the conference may close this connection.
        replier_.reply(connection, request, Replier::ack());
        leave(leaving.user_id());
        return;
    }
    if (request.HasExtension(OMRequestRoot::create_conference_offers_request)) {
        const auto& offers = request.GetExtension(OMRequestRoot::create_conference_offers_request);
        if (!actsFor(connection, request, offers.conference_id(), offers.security_token(),
                     offers.user_id())) {
            return;
        }
        auto sender = participants_.find(offers.user_id());
        if (sender == participants_.end()) {
            replier_.reply(connection, request, Replier::notAuthorized("not in this conference"));
            return;
        }
        for (const auto& offer : offers.offers()) {
            OMPushUp push;
            auto* created = push.MutableExtension(OMPushUpRoot::conference_offer_created_push_up);
            created->set_conference_id(id_);
            created->set_user_id(offers.user_id());
            *created->mutable_offer() = offer.session_description();
            *created->mutable_candidates() = offer.session_candidates();
            created->set_device_type(sender->second.deviceType);
            pushToParticipant(offer.to_peer_id(), push);
        }
        replier_.reply(connection, request, Replier::ack());
        return;
    }
    if (request.HasExtension(OMRequestRoot::create_conference_answer_request)) {
        const auto& answer = request.GetExtension(OMRequestRoot::create_conference_answer_request);
        if (!actsFor(connection, request, answer.conference_id(), answer.security_token(),
                     answer.user_id())) {
            return;
        }
        if (!participants_.contains(answer.user_id())) {
            replier_.reply(connection, request, Replier::notAuthorized("not in this conference"));
            return;
        }
        OMPushUp push;
        auto* created = push.MutableExtension(OMPushUpRoot::conference_answer_created_push_up);
        created->set_conference_id(id_);
        created->set_user_id(answer.user_id());
        *created->mutable_answer() = answer.session_description();
        *created->mutable_candidates() = answer.session_candidates();
        pushToParticipant(answer.to_peer_id(), push);
        replier_.reply(connection, request, Replier::ack());
        return;
    }
    replier_.reply(connection, request, Replier::notCarriedOut(request));
}

void Conference::join(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request) {
    const auto& joining = request.GetExtension(OMRequestRoot::join_conference_request);
    if (!actsFor(connection, request, joining.conference_id(), joining.security_token(),
                 joining.user_id())) {
        return;
    }
    if (joining.has_offer() && mediaMaker_) {
        joinWithOffer(connection, request);
        return;
    }
    admit(connection, request, nullptr);
}

void Conference::joinWithOffer(const std::shared_ptr<PeerConnection>& connection,
                               const OMRequest& request) {
    const auto& joining = request.GetExtension(OMRequestRoot::join_conference_request);
    const auto& offer = joining.offer();
    if (!offer.has_session_description() || offer.session_description().sdp().empty()) {
        replier_.reply(connection, request,
                       Replier::parsingError("the join's offer has no session description"));
        return;
    }
    if (offer.session_description().type() != "offer") {
        replier_.reply(connection, request,
                       Replier::parsingError("the join's offer is not of type \"offer\""));
        return;
    }
    if (answering_.contains(joining.user_id())) {
        replier_.reply(connection, request,
                       Replier::notAuthorized("a join of this user is under way"));
        return;
    }
    answering_[joining.user_id()] = PendingJoin{connection, request};
    if (!media_) {
        media_ = mediaMaker_->makeMedia(context_, id_);
    }
    media_->answerMasterOffer(
        joining.user_id(), offer,
        [weak = weak_from_this(), userId = joining.user_id()](
            std::optional<OMConferenceJoinedResponse::Answer> answer, platform::Error error) {
            if (auto self = weak.lock()) {
                self->masterAnswered(userId, std::move(answer), error);
            }
        });
}

void Conference::masterAnswered(const std::string& userId,
                                std::optional<OMConferenceJoinedResponse::Answer> answer,
                                const platform::Error& error) {
    auto pending = answering_.extract(userId);
    if (pending.empty()) {
        return;
    }
    auto connection = pending.mapped().connection.lock();
    const OMRequest& request = pending.mapped().request;
    if (!connection || !connection->isOpen()) {
        platform::log::info(kTag, "participant gone before the master answer");
        media_->closeMaster(userId);
        joinFailed();
        return;
    }
    if (!answer) {
        platform::log::warning(kTag, "master offer not answered: " + error.description);
        replier_.reply(connection, request,
                       error.code == ConferenceMedia::kBadOffer
                           ? Replier::parsingError(error.description)
                           : Replier::internalError(error.description));
        joinFailed();
        return;
    }
    admit(connection, request, &*answer);
}

void Conference::joinFailed() {
    if (!participants_.empty() || !answering_.empty()) {
        return;
    }
    // Four engine threads and a device are not kept for a conference nobody is in; the
    // conference itself waits a while for a join that works.
    media_.reset();
    armUnjoinedTimer();
}

void Conference::admit(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request,
                       const OMConferenceJoinedResponse::Answer* masterAnswer) {
    const auto& joining = request.GetExtension(OMRequestRoot::join_conference_request);
    if (connection->userId.empty()) {
        connection->userId = joining.user_id();
        connection->setAuthenticated(true);
    }
    Participant participant;
    participant.connection = connection;
    if (joining.has_device_type()) {
        participant.deviceType = joining.device_type();
    }
    participants_[joining.user_id()] = participant;

    OMResponse answer;
    auto* joined = answer.MutableExtension(OMResponseRoot::conference_joined_response);
    joined->set_ssrc(static_cast<std::int64_t>(participants_.size()));
    for (const auto& [userId, each] : participants_) {
        auto* entry = joined->add_participants();
        entry->set_user_id(userId);
        entry->set_status(OM_CONFERENCE_USER_STATUS_ON_AIR);
        entry->set_device_type(each.deviceType);
    }
    if (masterAnswer) {
        *joined->mutable_answer() = *masterAnswer;
        if (replier_.script()->conferences().joinAnswersWithoutCandidates()) {
            joined->mutable_answer()->clear_session_candidates();
        }
    }
    replier_.reply(connection, request, std::move(answer));
    pushStatus(joining.user_id(), OM_CONFERENCE_USER_STATUS_ON_AIR);
}

MasterConnectionStatus Conference::masterStatus(const std::string& userId) const {
    return media_ ? media_->masterStatus(userId) : MasterConnectionStatus{};
}

void Conference::leave(const std::string& userId) {
    if (participants_.erase(userId) == 0) {
        return;
    }
    if (media_) {
        media_->closeMaster(userId);
    }
    pushStatus(userId, OM_CONFERENCE_USER_STATUS_LEFT);
    if (participants_.empty() && answering_.empty()) {
        end(OM_CONFERENCE_STATUS_ATTENDED);
    }
}

void Conference::end(OMConferenceStatus status) {
    OMPushUp push;
    auto* destroyed = push.MutableExtension(OMPushUpRoot::conference_destroyed_push_up);
    destroyed->set_conference_id(id_);
    destroyed->set_status(status);
    for (const auto& invitee : invited_) {
        events_.pushToUser(invitee, push);
    }
    close();
    // Not from inside this object's own call: the owner drops it.
    asio::post(context_, [ended = events_.ended, id = id_] { ended(id); });
}

void Conference::pushStatus(const std::string& userId, OMConferenceUserStatus status) {
    OMPushUp push;
    auto* updated = push.MutableExtension(OMPushUpRoot::user_status_updated_push_up);
    updated->set_conference_id(id_);
    updated->set_user_id(userId);
    updated->set_user_status(status);
    for (const auto& [other, participant] : participants_) {
        if (other != userId) {
            pushToParticipant(other, push);
        }
    }
}

std::shared_ptr<PeerConnection> Conference::participantConnection(const std::string& userId) const {
    auto found = participants_.find(userId);
    if (found == participants_.end()) {
        return nullptr;
    }
    auto connection = found->second.connection.lock();
    return connection && connection->isOpen() ? connection : nullptr;
}

bool Conference::pushToParticipantConnection(const std::string& userId, const OMPushUp& push) {
    auto connection = participantConnection(userId);
    if (connection) {
        replier_.push(*connection, push);
    }
    return connection != nullptr;
}

bool Conference::resetParticipantConnection(const std::string& userId) {
    auto connection = participantConnection(userId);
    if (connection) {
        connection->reset();
    }
    return connection != nullptr;
}

void Conference::pushToParticipant(const std::string& userId, const OMPushUp& push) {
    pushToParticipantConnection(userId, push);
}

}  // namespace ombrel::server
