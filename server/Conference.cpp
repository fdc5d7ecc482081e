/*
 * Runs one conference: it admits invited users by their tokens, relays offers, answers and
 * whispers between participants, and ends when nobody is left. Requests arriving on its own port
 * pass through the connection callbacks to handle, which picks one action by the extension
 * present. A join with an offer waits in answering_ until the media answers, and only then does
 * the user enter participants_; other joins enter at once. The timer, a failed join and a leave
 * all look at both maps before they end anything. Callbacks that run later hold weak pointers, so
 * the object has to be owned by a shared_ptr.
 */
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
      unjoinedTimer_(context),
      replier_(replier),
      settings_(std::move(settings)),
      managerConnections_(context, replier, settings_, "the conference manager"),
      id_(std::move(conferenceId)),
      ownerId_(std::move(ownerId)),
      invited_(std::move(invited)),
      events_(std::move(events)),
      mediaMaker_(mediaMaker) {
    // The owner is invited like anyone else, so the loop below gives the owner a token too. From
    // here on invited_ and tokens_ hold the same users.
    invited_.insert(ownerId_);
    for (const auto& userId : invited_) {
        tokens_[userId] = KTGUID::random().string();
    }
}

// Separate from the constructor because weak_from_this is empty until a shared_ptr owns the
// object. A port of 0 means that listening failed, and then no timer runs.
bool Conference::listen(const std::string& host, std::uint16_t first, std::uint16_t last) {
    port_ = managerConnections_.listen(host, first, last, weak_from_this());
    if (port_ == 0) {
        return false;
    }
    armUnjoinedTimer();
    return true;
}

void Conference::armUnjoinedTimer() {
    // Setting a new expiry cancels a wait still pending; its handler then runs with an error and
    // returns. So arming again never leaves two live waits.
    unjoinedTimer_.expires_after(settings_.unjoinedTimeout);
    unjoinedTimer_.async_wait([weak = weak_from_this()](asio::error_code error) {
        auto self = weak.lock();
        // A join does not cancel the timer; the handler simply finds a participant and stops. The
        // test of closed_ is for a handler that was already queued when close cancelled the timer.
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

// An empty result means the user is not invited, and admits refuses an empty token, so it cannot
// be used to get in.
std::string Conference::securityTokenFor(const std::string& userId) const {
    auto found = tokens_.find(userId);
    return found == tokens_.end() ? std::string() : found->second;
}

bool Conference::invite(const std::string& userId) {
    // A second invitation of the same user returns false and leaves the token already given valid.
    if (closed_ || !invited_.insert(userId).second) {
        return false;
    }
    tokens_[userId] = KTGUID::random().string();
    return true;
}

void Conference::close() {
    if (closed_) {
        return;
    }
    // Set first, so that a call of close made while the steps below run returns at once.
    closed_ = true;
    unjoinedTimer_.cancel();
    // The pending joins are taken out before they are answered. A media answer that arrives later
    // finds no entry and masterAnswered returns, so it does not touch media_, which is reset
    // below.
    for (auto& [userId, pending] : std::exchange(answering_, {})) {
        if (auto connection = pending.connection.lock(); connection && connection->isOpen()) {
            replier_.reply(connection, pending.request,
                           Replier::notFound("the conference has ended"));
        }
    }
    // Its release runs off this thread.
    media_.reset();
    // Comes last, so the replies above go out on connections that are still open.
    managerConnections_.close();
}

void Conference::peerConnectionDidReceive(PeerConnection& connection,
                                          const OMClientMessageDown& message) {
    // A null result means there is no request for the conference to handle. The shared pointer
    // passed on keeps the connection alive while the request is handled, even if it ends the
    // conference.
    if (const OMRequest* request = managerConnections_.received(connection, message)) {
        handle(connection.shared_from_this(), *request);
    }
}

void Conference::peerConnectionDidClose(PeerConnection& connection) {
    managerConnections_.closed(connection);
    // A participant whose connection drops has left.
    for (auto& [userId, participant] : participants_) {
        auto joined = participant.connection.lock();
        // An expired pointer counts as a lost connection too, since nothing can reach that
        // participant any more.
        if (!joined || joined.get() == &connection) {
            platform::log::info(kTag, "participant connection lost");
            // The copy is needed: userId refers to the key inside the map entry that leave erases,
            // and leave goes on using the name afterwards.
            leave(std::string(userId));
            // The loop cannot go on, because leave has erased the entry the iterator stands on.
            return;
        }
    }
}

// A token is good only for the user it was made for: user A's token sent with B's id is refused.
// Leaving or declining does not withdraw it.
bool Conference::admits(const std::string& conferenceId, const std::string& token,
                        const std::string& userId) const {
    auto found = tokens_.find(userId);
    return !closed_ && conferenceId == id_ && found != tokens_.end() && !token.empty() &&
           token == found->second;
}

// On false the refusal has already been sent, so callers just return; a second reply would answer
// the same request twice.
bool Conference::actsFor(const std::shared_ptr<PeerConnection>& connection,
                         const OMRequest& request, const std::string& conferenceId,
                         const std::string& token, const std::string& userId) {
    // A connection acts for the one user it has proved to be: the log-in of a main
    // session, or the join on the conference's own port. An answer to an invitation
    // comes on a connection of its own, proved by its token alone.
    const bool proves = request.HasExtension(OMRequestRoot::join_conference_request) ||
                        request.HasExtension(OMRequestRoot::decline_invitation_request) ||
                        request.HasExtension(OMRequestRoot::later_invitation_request);
    if (connection->userId.empty() && !proves) {
        replier_.reply(connection, request, Replier::notAuthorized("join first"));
        return false;
    }
    // Holds even if the request carries the other user's valid token: a connection proved as A
    // cannot act as B.
    if (!connection->userId.empty() && connection->userId != userId) {
        replier_.reply(connection, request,
                       Replier::notAuthorized("a connection acts for its own user only"));
        return false;
    }
    // The token is checked on proved connections too, as having logged in does not show that the
    // user is invited here.
    if (!admits(conferenceId, token, userId)) {
        replier_.reply(connection, request,
                       Replier::notAuthorized("no such conference, or not invited"));
        return false;
    }
    return true;
}

// Handles the first extension that matches and ignores any others in the same request. Each branch
// sends its own reply or calls a method that does.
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
        // A valid token is not enough here: an invited user who has not joined passes actsFor but
        // is refused.
        auto sender = participants_.find(offers.user_id());
        if (sender == participants_.end()) {
            replier_.reply(connection, request, Replier::notAuthorized("not in this conference"));
            return;
        }
        // Each offer becomes a push of its own, as each names a different receiver in to_peer_id.
        // Offers for a user who is not connected are dropped, and the sender still gets an ack.
        for (const auto& offer : offers.offers()) {
            OMPushUp push;
            auto* created = push.MutableExtension(OMPushUpRoot::conference_offer_created_push_up);
            created->set_conference_id(id_);
            created->set_user_id(offers.user_id());
            *created->mutable_offer() = offer.session_description();
            *created->mutable_candidates() = offer.session_candidates();
            // Taken from what the sender gave when joining, not from this request.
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
        // As with offers, the ack below does not say that the peer was reached.
        pushToParticipant(answer.to_peer_id(), push);
        replier_.reply(connection, request, Replier::ack());
        return;
    }
    using Root = OMRequestRoot;
    if (request.HasExtension(Root::decline_invitation_request)) {
        answerInvitation(connection, request,
                         request.GetExtension(Root::decline_invitation_request),
                         OM_CONFERENCE_USER_STATUS_DECLINED);
        return;
    }
    if (request.HasExtension(Root::later_invitation_request)) {
        answerInvitation(connection, request, request.GetExtension(Root::later_invitation_request),
                         OM_CONFERENCE_USER_STATUS_LATER);
        return;
    }
    if (request.HasExtension(Root::invite_whisper_request)) {
        inviteToWhisper(connection, request);
        return;
    }
    if (request.HasExtension(Root::accept_whisper_request)) {
        answerWhisper(connection, request, request.GetExtension(Root::accept_whisper_request),
                      true);
        return;
    }
    if (request.HasExtension(Root::decline_whisper_request)) {
        answerWhisper(connection, request, request.GetExtension(Root::decline_whisper_request),
                      false);
        return;
    }
    if (request.HasExtension(Root::leave_whisper_request)) {
        const auto& leaving = request.GetExtension(Root::leave_whisper_request);
        // Leaving names no partner, so the empty string makes whisperAllowed check the sender
        // alone.
        if (whisperAllowed(connection, request, leaving, std::string())) {
            replier_.reply(connection, request, Replier::ack());
            // A participant without a whisper gets the ack as well; there is then nobody to tell.
            endWhispersOf(leaving.user_id());
        }
        return;
    }
    replier_.reply(connection, request, Replier::notCarriedOut(request));
}

// A template because the decline and later requests are different message classes with the same
// three fields. The answer is only announced to the participants: invited_ and tokens_ stay as
// they are, so a user who declined can still join with the same token.
template <typename Message>
void Conference::answerInvitation(const std::shared_ptr<PeerConnection>& connection,
                                  const OMRequest& request, const Message& answer,
                                  OMConferenceUserStatus status) {
    if (!actsFor(connection, request, answer.conference_id(), answer.security_token(),
                 answer.user_id())) {
        return;
    }
    // Only an invitation still open is answered: not the owner's, not a participant's.
    if (answer.user_id() == ownerId_ || participants_.contains(answer.user_id())) {
        replier_.reply(connection, request, Replier::notAuthorized("no open invitation"));
        return;
    }
    replier_.reply(connection, request, Replier::ack());
    pushStatus(answer.user_id(), status);
}

// Shared by the whisper requests, whose classes all have the conference, token and user fields. An
// empty partnerId skips the partner check. As with actsFor, false means that the refusal has been
// sent.
template <typename Message>
bool Conference::whisperAllowed(const std::shared_ptr<PeerConnection>& connection,
                                const OMRequest& request, const Message& message,
                                const std::string& partnerId) {
    if (!actsFor(connection, request, message.conference_id(), message.security_token(),
                 message.user_id())) {
        return false;
    }
    // A whisper is between two participants on the air.
    if (!participants_.contains(message.user_id()) ||
        (!partnerId.empty() && !participants_.contains(partnerId))) {
        replier_.reply(connection, request, Replier::notAuthorized("both must be on the air"));
        return false;
    }
    return true;
}

void Conference::inviteToWhisper(const std::shared_ptr<PeerConnection>& connection,
                                 const OMRequest& request) {
    const auto& invite = request.GetExtension(OMRequestRoot::invite_whisper_request);
    if (!whisperAllowed(connection, request, invite, invite.guest_id())) {
        return;
    }
    // The invitation is recorded before the guest hears of it, so a quick answer finds it.
    if (!whispers_.invite(invite.user_id(), invite.guest_id())) {
        replier_.reply(connection, request,
                       Replier::notAuthorized("already invited, or whispering"));
        return;
    }
    replier_.reply(connection, request, Replier::ack());
    OMPushUp push;
    auto* received = push.MutableExtension(OMPushUpRoot::whisper_invitation_received_push_up);
    received->set_conference_id(id_);
    received->set_inviter_id(invite.user_id());
    pushToParticipant(invite.guest_id(), push);
}

// The user of the request is the guest and sender_id is the one who invited. If A invites B, then
// B answers with user_id B and sender_id A, and A receives a push whose guest_id is B.
template <typename Message>
void Conference::answerWhisper(const std::shared_ptr<PeerConnection>& connection,
                               const OMRequest& request, const Message& answer, bool accepted) {
    if (!whisperAllowed(connection, request, answer, answer.sender_id())) {
        return;
    }
    const bool answered = accepted ? whispers_.accept(answer.user_id(), answer.sender_id())
                                   : whispers_.decline(answer.user_id(), answer.sender_id());
    // False also covers an answer to an invitation that was never made, so no push goes out for
    // it.
    if (!answered) {
        replier_.reply(connection, request, Replier::notFound("no such whisper invitation"));
        return;
    }
    replier_.reply(connection, request, Replier::ack());
    OMPushUp push;
    if (accepted) {
        auto* done = push.MutableExtension(OMPushUpRoot::whisper_accepted_push_up);
        done->set_conference_id(id_);
        done->set_guest_id(answer.user_id());
    } else {
        auto* done = push.MutableExtension(OMPushUpRoot::whisper_declined_push_up);
        done->set_conference_id(id_);
        done->set_guest_id(answer.user_id());
    }
    pushToParticipant(answer.sender_id(), push);
}

// One push is built and sent to each user that whispers_.leave returns.
void Conference::endWhispersOf(const std::string& userId) {
    OMPushUp push;
    auto* left = push.MutableExtension(OMPushUpRoot::whisper_left_push_up);
    left->set_conference_id(id_);
    left->set_user_id(userId);
    for (const std::string& other : whispers_.leave(userId)) {
        pushToParticipant(other, push);
    }
}

void Conference::join(const std::shared_ptr<PeerConnection>& connection, const OMRequest& request) {
    const auto& joining = request.GetExtension(OMRequestRoot::join_conference_request);
    if (!actsFor(connection, request, joining.conference_id(), joining.security_token(),
                 joining.user_id())) {
        return;
    }
    // A join scripted to fail admits nobody: the script's error replaces the answer.
    if (replier_.script()->failsWithError(OMRequestRoot::kJoinConferenceRequestFieldNumber)) {
        // The ack is only a placeholder for the script's error. Returning here leaves
        // participants_ and answering_ unchanged.
        replier_.reply(connection, request, Replier::ack());
        return;
    }
    // Without a media maker the offer is not looked at, and the user is admitted with no answer to
    // it.
    if (joining.has_offer() && mediaMaker_) {
        joinWithOffer(connection, request);
        return;
    }
    admit(connection, request, nullptr);
}

// The offer is checked before anything is recorded, so a refused one leaves no pending join and
// starts no media.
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
    // The map holds one pending join for each user; a second would overwrite the first, whose
    // request would then never be answered.
    if (answering_.contains(joining.user_id())) {
        replier_.reply(connection, request,
                       Replier::notAuthorized("a join of this user is under way"));
        return;
    }
    // Recorded before the media is asked, so that masterAnswered finds the entry however soon it
    // is called.
    answering_[joining.user_id()] = PendingJoin{connection, request};
    // Made for the first offer and shared by the joins that follow.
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
    // Taking the entry out does two things: the request stays alive in the local handle until this
    // method returns, and joinFailed no longer counts this join as under way.
    auto pending = answering_.extract(userId);
    if (pending.empty()) {
        return;
    }
    auto connection = pending.mapped().connection.lock();
    const OMRequest& request = pending.mapped().request;
    if (!connection || !connection->isOpen()) {
        platform::log::info(kTag, "participant gone before the master answer");
        // media_ is set whenever a pending join was found: close empties answering_ before it
        // drops the media, and joinFailed drops it only when answering_ is empty.
        media_->closeMaster(userId);
        joinFailed();
        return;
    }
    if (!answer) {
        platform::log::warning(kTag, "master offer not answered: " + error.description);
        // A bad offer is the client's error and is reported as a parsing error; any other failure
        // is reported as internal.
        replier_.reply(connection, request,
                       error.code == ConferenceMedia::kBadOffer
                           ? Replier::parsingError(error.description)
                           : Replier::internalError(error.description));
        joinFailed();
        return;
    }
    // The pointer refers to a local value, so admit has to copy the answer before it returns.
    admit(connection, request, &*answer);
}

// Called after the failed join has left answering_. With two joins pending, the first failure
// finds the other one and changes nothing; the second finds both maps empty, drops the media and
// starts the wait again.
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
    // A join on the conference's own port proves the connection here. One that already has a user
    // keeps it, and actsFor has made sure it is the same user.
    if (connection->userId.empty()) {
        connection->userId = joining.user_id();
        connection->setAuthenticated(true);
    }
    Participant participant;
    participant.connection = connection;
    if (joining.has_device_type()) {
        participant.deviceType = joining.device_type();
    }
    // Done before the answer is built, so the joiner is in the list and the count. Joining again
    // replaces the user's earlier entry, and with it the connection that pushes go to.
    participants_[joining.user_id()] = participant;

    OMResponse answer;
    auto* joined = answer.MutableExtension(OMResponseRoot::conference_joined_response);
    // The count including the joiner: 1 for the first participant, 2 when a second comes in.
    joined->set_ssrc(static_cast<std::int64_t>(participants_.size()));
    for (const auto& [userId, each] : participants_) {
        auto* entry = joined->add_participants();
        entry->set_user_id(userId);
        entry->set_status(OM_CONFERENCE_USER_STATUS_ON_AIR);
        entry->set_device_type(each.deviceType);
    }
    if (masterAnswer) {
        *joined->mutable_answer() = *masterAnswer;
        // Lets a test script hold back the candidates while the session description still goes
        // out.
        if (replier_.script()->conferences().joinAnswersWithoutCandidates()) {
            joined->mutable_answer()->clear_session_candidates();
        }
    }
    replier_.reply(connection, request, std::move(answer));
    // The joiner learns who is present from the reply; this tells the others.
    pushStatus(joining.user_id(), OM_CONFERENCE_USER_STATUS_ON_AIR);
}

// Without media, a default status is returned instead of an error.
MasterConnectionStatus Conference::masterStatus(const std::string& userId) const {
    return media_ ? media_->masterStatus(userId) : MasterConnectionStatus{};
}

void Conference::leave(const std::string& userId) {
    // Makes a second call harmless: after a leave request has been carried out, the closing of
    // that connection finds no entry.
    if (participants_.erase(userId) == 0) {
        return;
    }
    if (media_) {
        media_->closeMaster(userId);
    }
    endWhispersOf(userId);
    // The user is already out of participants_, so the push goes to those who remain.
    pushStatus(userId, OM_CONFERENCE_USER_STATUS_LEFT);
    // A pending join keeps the conference going; if it fails, joinFailed starts the timer.
    if (participants_.empty() && answering_.empty()) {
        end(OM_CONFERENCE_STATUS_ATTENDED);
    }
}

void Conference::end(OMConferenceStatus status) {
    OMPushUp push;
    auto* destroyed = push.MutableExtension(OMPushUpRoot::conference_destroyed_push_up);
    destroyed->set_conference_id(id_);
    destroyed->set_status(status);
    // Goes to every invited user through the events, not over the conference's own connections, so
    // those who never joined hear of the end too.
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
    // The user concerned is skipped, since that user caused the change.
    for (const auto& [other, participant] : participants_) {
        if (other != userId) {
            pushToParticipant(other, push);
        }
    }
}

// Gives nullptr in three cases: the user is not a participant, the connection object is gone, or
// it is no longer open. Callers need no further check.
std::shared_ptr<PeerConnection> Conference::participantConnection(const std::string& userId) const {
    auto found = participants_.find(userId);
    if (found == participants_.end()) {
        return nullptr;
    }
    auto connection = found->second.connection.lock();
    return connection && connection->isOpen() ? connection : nullptr;
}

// The result says that an open connection was there to push to, not that the push arrived.
bool Conference::pushToParticipantConnection(const std::string& userId, const OMPushUp& push) {
    auto connection = participantConnection(userId);
    if (connection) {
        replier_.push(*connection, push);
    }
    return connection != nullptr;
}

// Does not touch participants_ itself; an entry is removed in leave.
bool Conference::resetParticipantConnection(const std::string& userId) {
    auto connection = participantConnection(userId);
    if (connection) {
        connection->reset();
    }
    return connection != nullptr;
}

// Ignores a missing connection on purpose: peerConnectionDidClose is where a lost participant is
// dealt with.
void Conference::pushToParticipant(const std::string& userId, const OMPushUp& push) {
    pushToParticipantConnection(userId, push);
}

}  // namespace ombrel::server
