/*
 * Runs one demonstration, driven by the requests on its connections, the answers of the media and
 * one timer. A join claims the place of the user, then is admitted at once or waits in
 * pendingJoin_ until the master offer is answered. Once admitted, the user may send offers to the
 * voices, whose answers follow later as pushes. The timer and the media hold only weak pointers to
 * the object, so a shared_ptr must own it before listen() is called. end() closes and then tells
 * the owner, while close() alone tells nobody.
 */
#include "server/DemoConference.h"

#include "platform/log/Log.h"
#include "server/ServerIds.h"

#include <utility>

namespace ombrel::server {

namespace {

constexpr std::string_view kTag = "DemoConference";

// The demonstration's offers have the fields of the master offer, and its answer
// those of the master answer: the media speak the master's forms.
template <typename Offer>
OMJoinConferenceRequest::Offer inMasterForm(const Offer& offer) {
    OMJoinConferenceRequest::Offer converted;
    *converted.mutable_session_description() = offer.session_description();
    *converted.mutable_session_candidates() = offer.session_candidates();
    return converted;
}

// Only a bad offer is reported as the client's mistake; every other failure of the media counts as
// the server's own.
OMResponse mediaRefusal(const platform::Error& error) {
    return error.code == ConferenceMedia::kBadOffer ? Replier::parsingError(error.description)
                                                    : Replier::internalError(error.description);
}

}  // namespace

DemoConference::DemoConference(asio::io_context& context, Replier& replier, Settings settings,
                               std::string conferenceId, const std::vector<DemoVoice>& voices,
                               Ended ended, ConferenceMediaMaker* mediaMaker)
    : context_(context),
      unjoinedTimer_(context),
      replier_(replier),
      settings_(std::move(settings)),
      managerConnections_(context, replier, settings_, "the demonstration manager"),
      id_(std::move(conferenceId)),
      ended_(std::move(ended)),
      mediaMaker_(mediaMaker) {
    // The ids are made once, here: those listed in the answer to the join are the ones an offer
    // must name in to_peer_id.
    for (const auto& signal : voices) {
        voices_.push_back(Voice{newId(), signal});
    }
}

bool DemoConference::listen(const std::string& host, std::uint16_t first, std::uint16_t last) {
    // Port 0 stands for failure. The timer is then not started, and the caller can simply drop the
    // object.
    port_ = managerConnections_.listen(host, first, last, weak_from_this());
    if (port_ == 0) {
        return false;
    }
    armUnjoinedTimer();
    return true;
}

void DemoConference::armUnjoinedTimer() {
    unjoinedTimer_.expires_after(settings_.unjoinedTimeout);
    unjoinedTimer_.async_wait([weak = weak_from_this()](asio::error_code error) {
        auto self = weak.lock();
        // Checking `error` is not enough: a wait that had already expired when it was cancelled
        // still arrives without one. closed_ and admitted_ catch that case.
        if (!self || error || self->closed_ || self->admitted_) {
            return;
        }
        if (self->pendingJoin_) {
            self->armUnjoinedTimer();  // a join is under way: it decides
            return;
        }
        platform::log::info(kTag, "nobody joined: demonstration ended");
        self->end();
    });
}

void DemoConference::close() {
    if (closed_) {
        return;
    }
    // Set before the rest, so that an end() reached while the connections are closing returns at
    // once.
    closed_ = true;
    unjoinedTimer_.cancel();
    // Taking the request out leaves nothing for a late masterAnswered(), so the join is not
    // answered twice. The reply has to go out before the connections are closed below.
    if (auto pending = std::exchange(pendingJoin_, std::nullopt)) {
        if (auto connection = userConnection_.lock(); connection && connection->isOpen()) {
            replier_.reply(connection, *pending, Replier::notFound("the demonstration has ended"));
        }
    }
    // Its release runs off this thread.
    media_.reset();
    managerConnections_.close();
}

void DemoConference::end() {
    if (closed_) {
        return;
    }
    // The posted call carries copies of the callback and the id, so it does not need this object
    // to be alive.
    close();
    // Not from inside this object's own call: the owner drops it.
    asio::post(context_, [ended = ended_, id = id_] { ended(id); });
}

void DemoConference::peerConnectionDidReceive(PeerConnection& connection,
                                              const OMClientMessageDown& message) {
    if (const OMRequest* request = managerConnections_.received(connection, message)) {
        handle(connection.shared_from_this(), *request);
    }
}

void DemoConference::peerConnectionDidClose(PeerConnection& connection) {
    managerConnections_.closed(connection);
    // The user's connection is the demonstration: without it, it is over. Its last
    // owner may have been the record just dropped.
    auto user = userConnection_.lock();
    // userId_ is set as soon as a join arrives, so losing the connection while the master is being
    // answered ends the demonstration too. While it is empty, connections may come and go without
    // any effect.
    if (!userId_.empty() && (!user || user.get() == &connection)) {
        platform::log::info(kTag, "the demonstration's connection went: demonstration ended");
        end();
    }
}

void DemoConference::handle(const std::shared_ptr<PeerConnection>& connection,
                            const OMRequest& request) {
    using Root = OMRequestRoot;
    if (request.HasExtension(Root::join_demo_conference_request)) {
        join(connection, request);
    } else if (request.HasExtension(Root::create_demo_conference_offers_request)) {
        offers(connection, request);
    } else if (request.HasExtension(Root::leave_demo_conference_request)) {
        const auto& leaving = request.GetExtension(Root::leave_demo_conference_request);
        if (actsFor(connection, request, leaving.conference_id(), leaving.user_id())) {
            // Answered before the end closes this connection.
            replier_.reply(connection, request, Replier::ack());
            end();
        }
    } else {
        replier_.reply(connection, request, Replier::notCarriedOut(request));
    }
}

bool DemoConference::actsFor(const std::shared_ptr<PeerConnection>& connection,
                             const OMRequest& request, const std::string& conferenceId,
                             const std::string& userId) {
    if (closed_ || conferenceId != id_) {
        replier_.reply(connection, request, Replier::notFound("no such demonstration"));
        return false;
    }
    // Without a token, the connection that joined is the user's only proof.
    if (!admitted_ || userId != userId_ || userConnection_.lock() != connection) {
        // admitted_ is tested beside the id because join() sets userId_ before the master offer is
        // answered; until then the user may neither leave nor send offers.
        replier_.reply(connection, request,
                       Replier::notAuthorized("only the demonstration's user, on its connection"));
        return false;
    }
    return true;
}

void DemoConference::join(const std::shared_ptr<PeerConnection>& connection,
                          const OMRequest& request) {
    const auto& joining = request.GetExtension(OMRequestRoot::join_demo_conference_request);
    if (closed_ || joining.conference_id() != id_) {
        replier_.reply(connection, request, Replier::notFound("no such demonstration"));
        return;
    }
    // Ids are 16 wire bytes. An empty one must not pass in any case, since an empty userId_ means
    // that the place is free.
    if (joining.user_id().size() != 16) {
        replier_.reply(connection, request, Replier::parsingError("the join names no user"));
        return;
    }
    // This also refuses a second join by the same user, and one that arrives while the first is
    // still waiting for its answer.
    if (!userId_.empty()) {
        replier_.reply(connection, request,
                       Replier::notAuthorized("the demonstration has its user"));
        return;
    }
    userId_ = joining.user_id();
    userConnection_ = connection;
    // Without an offer or without media there is nothing to wait for: the user is admitted and the
    // reply has no master answer.
    if (!joining.has_offer() || !mediaMaker_) {
        admit(connection, request, nullptr);
        return;
    }
    // A copy, because the answer may come after the message is gone. It is set before the media
    // are asked, since masterAnswered() ignores an answer when no join is pending.
    pendingJoin_ = request;
    media_ = mediaMaker_->makeMedia(context_, id_);
    media_->answerMasterOffer(
        userId_, inMasterForm(joining.offer()),
        [weak = weak_from_this()](std::optional<OMConferenceJoinedResponse::Answer> answer,
                                  platform::Error error) {
            if (auto self = weak.lock()) {
                self->masterAnswered(std::move(answer), error);
            }
        });
}

void DemoConference::masterAnswered(std::optional<OMConferenceJoinedResponse::Answer> answer,
                                    const platform::Error& error) {
    auto request = std::exchange(pendingJoin_, std::nullopt);
    // close() has already replied to this join, or dropped it because the connection was gone.
    if (!request) {
        return;
    }
    auto connection = userConnection_.lock();
    if (!connection || !connection->isOpen()) {
        platform::log::info(kTag, "the user went before the master answer");
        end();
        return;
    }
    if (!answer) {
        platform::log::warning(kTag, "master offer not answered: " + error.description);
        replier_.reply(connection, request.value(), mediaRefusal(error));
        // Nobody is in: a join that works may still come.
        userId_.clear();
        userConnection_.reset();
        // The next join makes new media. The unjoined timer is still running, as only admit() and
        // close() cancel it, so the wait for another join has a limit.
        media_.reset();
        return;
    }
    admit(connection, *request, &*answer);
}

void DemoConference::admit(const std::shared_ptr<PeerConnection>& connection,
                           const OMRequest& request,
                           const OMConferenceJoinedResponse::Answer* masterAnswer) {
    connection->userId = userId_;
    connection->setAuthenticated(true);
    // From here on actsFor() lets this connection through, and the unjoined timer can no longer
    // end the demonstration.
    admitted_ = true;
    unjoinedTimer_.cancel();

    OMResponse answer;
    auto* joined = answer.MutableExtension(OMResponseRoot::demo_conference_joined_response);
    joined->set_ssrc(1);
    // Only the voices are listed; the user is not among the participants.
    for (const auto& each : voices_) {
        auto* user = joined->add_participants()->mutable_user();
        user->set_user_id(each.id);
        user->set_nickname(each.signal.nickname);
    }
    if (masterAnswer) {
        *joined->mutable_answer()->mutable_session_description() =
            masterAnswer->session_description();
        *joined->mutable_answer()->mutable_session_candidates() =
            masterAnswer->session_candidates();
    }
    replier_.reply(connection, request, std::move(answer));
}

void DemoConference::offers(const std::shared_ptr<PeerConnection>& connection,
                            const OMRequest& request) {
    const auto& offered =
        request.GetExtension(OMRequestRoot::create_demo_conference_offers_request);
    if (!actsFor(connection, request, offered.conference_id(), offered.user_id())) {
        return;
    }
    // Every offer is checked before the acknowledgement, so one unknown voice refuses them all and
    // no media are started. It also means that voice() cannot return null in the loop further
    // down.
    for (const auto& offer : offered.offers()) {
        if (!voice(offer.to_peer_id())) {
            replier_.reply(connection, request, Replier::notFound("an offer to no voice"));
            return;
        }
    }
    // The acknowledgement only says that the offers were taken. Each voice's answer comes in a
    // push of its own.
    replier_.reply(connection, request, Replier::ack());
    // There are no media yet when the user joined without an offer.
    if (!media_ && mediaMaker_) {
        media_ = mediaMaker_->makeMedia(context_, id_);
    }
    if (!media_) {
        platform::log::info(kTag, "no media: the voices do not answer");
        return;
    }
    for (const auto& offer : offered.offers()) {
        const Voice& to = *voice(offer.to_peer_id());
        // Each callback carries the id of its voice, which is how voiceAnswered() knows whose
        // answer it has.
        media_->answerVoiceOffer(
            to.id, to.signal, inMasterForm(offer),
            [weak = weak_from_this(), voiceId = to.id](
                std::optional<OMConferenceJoinedResponse::Answer> answer, platform::Error error) {
                if (auto self = weak.lock()) {
                    self->voiceAnswered(voiceId, std::move(answer), error);
                }
            });
    }
}

void DemoConference::voiceAnswered(const std::string& voiceId,
                                   std::optional<OMConferenceJoinedResponse::Answer> answer,
                                   const platform::Error& error) {
    auto connection = userConnection_.lock();
    // An answer that comes after the end, or after the user has gone, is dropped.
    if (closed_ || !connection || !connection->isOpen()) {
        return;
    }
    if (!answer) {
        // The failure of one voice is only logged: the client gets no push for it, and the other
        // voices go on.
        platform::log::warning(kTag, "a voice did not answer: " + error.description);
        return;
    }
    OMPushUp push;
    auto* created = push.MutableExtension(OMPushUpRoot::demo_conference_answer_created_push_up);
    created->set_conference_id(id_);
    // The id here is that of the answering voice, not of the user who receives the push.
    created->set_user_id(voiceId);
    *created->mutable_answer() = answer->session_description();
    *created->mutable_candidates() = answer->session_candidates();
    replier_.push(*connection, push);
}

const DemoConference::Voice* DemoConference::voice(const std::string& voiceId) const {
    // The pointer returned stays valid as long as the demonstration, because voices_ is filled in
    // the constructor and not changed afterwards.
    for (const auto& each : voices_) {
        if (each.id == voiceId) {
            return &each;
        }
    }
    return nullptr;
}

MasterConnectionStatus DemoConference::masterStatus(const std::string& userId) const {
    // The id matches from the arrival of the join, so a master that is still being answered has
    // its status reported too.
    return media_ && userId == userId_ ? media_->masterStatus(userId) : MasterConnectionStatus{};
}

MasterConnectionStatus DemoConference::voiceStatus(const std::string& voiceId) const {
    return media_ ? media_->voiceStatus(voiceId) : MasterConnectionStatus{};
}

}  // namespace ombrel::server
