/*
 * Does the session server's work: it takes connections, answers their requests and pushes changes
 * to the users concerned. An accepted socket becomes a PeerConnection that reports back here; a
 * request then goes through the log-in and size checks in handle() and on to a desk, a conference
 * or the switch, and its answer leaves through the Replier. A connection's `userId` ties it to a
 * user and is empty until log-in. Users, connections and conferences are kept without a lock, so
 * once the context runs, calls that touch them belong on its thread. The service must be owned by
 * a shared_ptr, because its callbacks hold weak pointers to it.
 */
#include "server/SessionService.h"

#include "platform/log/Log.h"
#include "pushes/PushDown.pb.h"
#include "server/ServerIds.h"
#include "toolkit/KTGUID.h"

#include <algorithm>
#include <chrono>

namespace ombrel::server {

namespace {

constexpr std::string_view kTag = "Server";

// Names a group by its type alone, without an id, as the answers below do for the default group
// and the one of sent invitations.
OMGroupId groupOfType(OMGroupType type) {
    OMGroupId group;
    group.set_type(type);
    return group;
}

// What a request may do before its connection has logged in.
bool allowedAnonymously(int kind) {
    // This list covers the kinds the switch in handle() answers. The desks keep lists of their
    // own, and handle() refuses a request only when none of them allows its kind.
    switch (kind) {
        case OMRequestRoot::kCheckVersionRequestFieldNumber:
        case OMRequestRoot::kLoginRequestFieldNumber:
        case OMRequestRoot::kLoginWithTokenRequestFieldNumber:
        case OMRequestRoot::kExternalLoginRequestFieldNumber:
        case OMRequestRoot::kCheckMailAvailabilityRequestFieldNumber:
        case OMRequestRoot::kRegisterUserRequestFieldNumber:
        case OMRequestRoot::kResetPasswordRequestFieldNumber:
        case OMRequestRoot::kResendCreationMailRequestFieldNumber:
        case OMRequestRoot::kDisconnectRequestFieldNumber:
            return true;
        default:
            return false;
    }
}

// How many ids, types or members the payload of `request` names: the sizes of its
// repeated fields.
std::size_t namedItems(const OMRequest& request) {
    std::vector<const google::protobuf::FieldDescriptor*> fields;
    // ListFields gives only the fields that are set, so empty lists cost nothing. A payload with 3
    // ids in one repeated field and 2 in another counts as 5.
    request.GetReflection()->ListFields(request, &fields);
    std::size_t items = 0;
    for (const auto* field : fields) {
        // The payload is a message extension of the request; plain fields of the envelope and
        // extensions of other types are passed over.
        if (!field->is_extension() ||
            field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE) {
            continue;
        }
        const auto& payload = request.GetReflection()->GetMessage(request, field);
        std::vector<const google::protobuf::FieldDescriptor*> inner;
        payload.GetReflection()->ListFields(payload, &inner);
        for (const auto* each : inner) {
            if (each->is_repeated()) {
                items +=
                    static_cast<std::size_t>(payload.GetReflection()->FieldSize(payload, each));
            }
        }
    }
    return items;
}

// Tells the client that the request failed for now. MutableExtension marks the inner error as
// present although no field of it is set. Used when too many log-ins are being checked and when no
// conference port is free.
OMResponse transientError() {
    OMResponse response;
    response.MutableExtension(OMResponseRoot::error_response)
        ->MutableExtension(OMResponseRoot::transient_error_response);
    return response;
}

}  // namespace

// `settings` is moved into the member first, so the initialisers after it read `settings_` and not
// the parameter.
SessionService::SessionService(asio::io_context& context, ServerSettings settings,
                               AccountStore accounts, std::shared_ptr<ServerScript> script,
                               ConferenceMediaMaker* mediaMaker,
                               std::shared_ptr<RequestJournal> journal,
                               std::shared_ptr<LoginScript> loginScript)
    : context_(context),
      settings_(std::move(settings)),
      listener_(
          std::make_shared<Listener>(context, "the session listener", settings_.acceptRetryDelay)),
      faults_(std::make_shared<ConnectionFaultLog>(context)),
      accounts_(std::move(accounts)),
      passwords_(context, settings_.passwordThreads, accounts_),
      tokens_(settings_.sessionTokenLifetime, settings_.maxSessionTokensPerAccount),
      replier_(context, std::move(script)),
      mediaMaker_(mediaMaker),
      journal_(std::move(journal)),
      loginDesk_(context, settings_.host, std::move(loginScript), replier_, accounts_,
                 [this](PeerConnection& connection, const Account& account) {
                     // Lets the log-in desk finish a log-in through the same logIn() as passwords
                     // and tokens. It holds `this`, since weak_from_this() gives nothing yet while
                     // the constructor runs.
                     return logIn(connection, &account);
                 }) {
    // Indexing creates an empty record for each account. Without it, removeContact() would answer
    // "no such user" for an account that has done nothing yet.
    for (const auto& account : accounts_.accounts()) {
        users_[account.userId];
    }
}

std::uint16_t SessionService::listen(std::string* error) {
    // The port actually bound is kept, not the setting. With a setting of 0 the system picks one,
    // and listenAgain() has to come back on that same one. A result of 0 means failure.
    port_ = bindListeners(settings_.port, error);
    return port_;
}

// Binds the main listener and, when a second host is set, another one on the same port. Returns
// the port, or 0 with `error` filled in.
std::uint16_t SessionService::bindListeners(std::uint16_t port, std::string* error) {
    auto accepted = [weak = weak_from_this()](asio::ip::tcp::socket socket) {
        if (auto self = weak.lock()) {
            self->accepted(std::move(socket));
        }
    };
    // New listeners each time: an accept of a closed one may still be on its way.
    listener_ =
        std::make_shared<Listener>(context_, "the session listener", settings_.acceptRetryDelay);
    std::uint16_t bound = listener_->listen(settings_.host, port, port, accepted, error);
    if (bound != 0 && !settings_.secondHost.empty()) {
        secondListener_ = std::make_shared<Listener>(context_, "the second session listener",
                                                     settings_.acceptRetryDelay);
        // Asks for `bound`, not `port`: with port 0, a second free pick would give the two
        // addresses different ports. If this one fails, the first is closed again, so that a
        // failed call leaves neither listening.
        if (secondListener_->listen(settings_.secondHost, bound, bound, accepted, error) == 0) {
            listener_->close();
            return 0;
        }
    }
    return bound;
}

void SessionService::stopListening() {
    listener_->close();
    if (secondListener_) {
        secondListener_->close();
    }
}

bool SessionService::listenAgain(std::string* error) {
    // Still listening counts as success and changes nothing. Otherwise a port must be known from
    // an earlier listen(), or the call fails.
    if (listener_->isListening()) {
        return true;
    }
    return port_ != 0 && bindListeners(port_, error) != 0;
}

// Runs on the server's thread. New connections are cut off first, then the conferences close, then
// the demonstrations, and last the session connections.
void SessionService::stop() {
    listener_->close();
    if (secondListener_) {
        secondListener_->close();
    }
    // The map is moved into a local before the loop. Closing can lead back to conferenceEnded(),
    // which erases from the member and would otherwise break the iteration. The connections below
    // are moved for the same reason, as peerConnectionDidClose() erases from theirs.
    auto conferences = std::move(conferences_);
    for (auto& [id, conference] : conferences) {
        conference->close();
    }
    demoDesk_.stop();
    auto connections = std::move(connections_);
    for (auto& [id, connection] : connections) {
        connection->close();
    }
}

// Kept apart from stop(), which runs on the server's thread: SessionServer calls this one from
// outside, after that thread has been joined.
void SessionService::stopWorkers() {
    passwords_.stop();
}

void SessionService::accepted(asio::ip::tcp::socket socket) {
    // A refused socket is closed before it becomes a connection, so the journal neither lists nor
    // counts it.
    if (replier_.script()->refusesConnections()) {
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    asio::error_code unknown;
    // Read before the socket is moved into the connection. If the address cannot be had, the
    // journal gets an empty one, which it documents as unknown.
    const asio::ip::tcp::endpoint local = socket.local_endpoint(unknown);
    auto connection = std::make_shared<PeerConnection>(std::move(socket),
                                                       ConnectionLimits::of(settings_), faults_);
    // The connection is registered and journalled before it starts, so that its first message
    // already finds it in both places.
    connections_[connection->id()] = connection;
    journal_->connectionOpened(connection->id(), unknown ? "" : local.address().to_string());
    connection->start(weak_from_this());
}

void SessionService::peerConnectionDidReceive(PeerConnection& connection,
                                              const OMClientMessageDown& message) {
    // Client pushes (keep-alives, conference joined or declined) are taken silently,
    // and kept in the journal; a joined conference is remembered for the user's
    // history.
    if (message.has_push_down()) {
        journal_->pushReceived(connection.id(), Replier::payloadKind(message.push_down()),
                               message.push_down());
    }
    if (message.has_request()) {
        // Passes a shared pointer, because some requests are answered later, after this callback
        // has returned.
        handle(connection.shared_from_this(), message.request());
    } else if (message.has_push_down() && !connection.userId.empty() &&
               message.push_down().HasExtension(OMPushDownRoot::conference_joined_push_down)) {
        const auto& joined =
            message.push_down().GetExtension(OMPushDownRoot::conference_joined_push_down);
        // Noted only while the conference has a history record; a push that names another
        // conference changes nothing here. conferenceEnded() later reads the set to tell attended
        // from missed.
        if (auto found = history_.find(joined.conference_id()); found != history_.end()) {
            found->second.joined.insert(connection.userId);
        }
    }
}

void SessionService::peerConnectionDidClose(PeerConnection& connection) {
    // Keeps the connection alive to the end of this method, since the erase below may drop the
    // last other reference to it.
    auto self = connection.shared_from_this();
    // Erased before isOnline() is asked, so the closing connection cannot count as the user still
    // being there.
    connections_.erase(connection.id());
    logInsInFlight_.erase(connection.id());
    loginDesk_.connectionClosed(connection.id());
    importDesk_.connectionClosed(connection.id());
    journal_->connectionClosed(connection.id());
    // The conferences are told too, because handle() passes joins and other conference requests
    // that arrive on session connections on to them.
    for (auto& [id, conference] : conferences_) {
        conference->peerConnectionDidClose(connection);
    }
    // Only the user's last connection turns the presence offline. With two sessions open, closing
    // one changes nothing; closing the other tells the contacts.
    if (!connection.userId.empty() && !isOnline(connection.userId)) {
        setPresence(connection.userId, OM_PRESENCE_STATUS_OFFLINE);
    }
}

bool SessionService::isOnline(const std::string& userId) const {
    for (const auto& [id, connection] : connections_) {
        // A connection can still be in the map while it is closing, so being listed is not enough.
        if (connection->userId == userId && connection->isOpen()) {
            return true;
        }
    }
    return false;
}

// Reaches every open session of the user, on however many devices. A user with none gets nothing,
// and the push is not kept for later.
void SessionService::pushToUser(const std::string& userId, const OMPushUp& push) {
    for (const auto& [id, connection] : connections_) {
        if (connection->userId == userId && connection->isOpen()) {
            replier_.push(*connection, push);
        }
    }
}

void SessionService::pushToOtherSessions(const std::string& userId, std::uint64_t except,
                                         const OMPushUp& push) {
    for (const auto& [id, connection] : connections_) {
        // `except` is the session that made the change; it learns the outcome from its answer, and
        // the user's other sessions from this push.
        if (id != except && connection->userId == userId && connection->isOpen()) {
            replier_.push(*connection, push);
        }
    }
}

// Gives a desk its way to users it does not know itself: two kinds of push, and the contact list.
// The functions hold `this`, so the outlet must not be used after the service is gone.
DeskOutlet SessionService::deskOutlet() {
    DeskOutlet outlet;
    // Posted, so that a push leaves after the answer of the request that caused it.
    outlet.pushToUser = [this](const std::string& userId, const OMPushUp& push) {
        // The id and the push are copied into the handler, since it runs after the desk's call has
        // returned. The weak pointer drops the push if the service has gone by then.
        asio::post(context_, [weak = weak_from_this(), userId, push] {
            if (auto self = weak.lock()) {
                self->pushToUser(userId, push);
            }
        });
    };
    outlet.pushToOtherSessions = [this](const std::string& userId, std::uint64_t except,
                                        const OMPushUp& push) {
        asio::post(context_, [weak = weak_from_this(), userId, except, push] {
            if (auto self = weak.lock()) {
                self->pushToOtherSessions(userId, except, push);
            }
        });
    };
    outlet.contactsOf = [this](const std::string& userId) {
        const User& user = users_[userId];
        // Answers at once and with a copy, so the caller can go through it while contacts change.
        return std::vector<std::string>(user.contacts.begin(), user.contacts.end());
    };
    return outlet;
}

void SessionService::dropUserConnections(const std::string& userId, bool reset) {
    // The connections are collected first and ended afterwards, because ending one can erase it
    // from the map being walked. The shared pointers keep each alive until its turn.
    std::vector<std::shared_ptr<PeerConnection>> dropped;
    for (const auto& [id, connection] : connections_) {
        if (connection->userId == userId && connection->isOpen()) {
            dropped.push_back(connection);
        }
    }
    for (const auto& connection : dropped) {
        reset ? connection->reset() : connection->close();
    }
}

void SessionService::pushToAll(const OMPushUp& push) {
    for (const auto& [id, connection] : connections_) {
        replier_.push(*connection, push);
    }
}

void SessionService::sendRawToAll(const std::string& bytes) {
    for (const auto& [id, connection] : connections_) {
        connection->sendRaw(bytes);
    }
}

MasterConnectionStatus SessionService::masterStatus(const std::string& conferenceId,
                                                    const std::string& userId) const {
    auto found = conferences_.find(conferenceId);
    // Demonstration conferences are held by their own desk and not in `conferences_`, so an id not
    // found here is asked for there.
    return found == conferences_.end() ? demoDesk_.masterStatus(conferenceId, userId)
                                       : found->second->masterStatus(userId);
}

bool SessionService::pushOnConferenceConnection(const std::string& conferenceId,
                                                const std::string& userId, const OMPushUp& push) {
    auto found = conferences_.find(conferenceId);
    return found != conferences_.end() && found->second->pushToParticipantConnection(userId, push);
}

bool SessionService::resetConferenceConnection(const std::string& conferenceId,
                                               const std::string& userId) {
    auto found = conferences_.find(conferenceId);
    return found != conferences_.end() && found->second->resetParticipantConnection(userId);
}

// Finds the conference a request is meant for, or null when the request is of another kind or the
// id is unknown or ended. The kinds tested here must match the four conference cases in handle():
// one missing here would be answered "no such conference". The pointer is for immediate use, since
// the map owns the conference.
Conference* SessionService::conferenceFor(const OMRequest& request) {
    std::string id;
    if (request.HasExtension(OMRequestRoot::join_conference_request)) {
        id = request.GetExtension(OMRequestRoot::join_conference_request).conference_id();
    } else if (request.HasExtension(OMRequestRoot::leave_conference_request)) {
        id = request.GetExtension(OMRequestRoot::leave_conference_request).conference_id();
    } else if (request.HasExtension(OMRequestRoot::create_conference_offers_request)) {
        id = request.GetExtension(OMRequestRoot::create_conference_offers_request).conference_id();
    } else if (request.HasExtension(OMRequestRoot::create_conference_answer_request)) {
        id = request.GetExtension(OMRequestRoot::create_conference_answer_request).conference_id();
    } else {
        return nullptr;
    }
    auto found = conferences_.find(id);
    return found == conferences_.end() ? nullptr : found->second.get();
}

// Takes one request through its checks and to whoever answers it. The order is fixed: journal,
// log-in, size, then the desks, and last the switch for what no desk has taken. A path that
// returns early has either replied or passed the connection on to something that replies itself;
// the rest meet at the reply at the end.
void SessionService::handle(const std::shared_ptr<PeerConnection>& connection,
                            const OMRequest& request) {
    int kind = Replier::requestKind(request);
    // Journalled before any check, so that refused requests are on record as well.
    journal_->requestReceived(connection->id(), kind, request);
    const std::string& userId = connection->userId;
    // An empty `userId` means nobody is logged in on this connection. The code after this point
    // uses the id as a key, and only the kinds allowed here may reach it without one.
    if (userId.empty() && !allowedAnonymously(kind) && !AccountDesk::allowedAnonymously(kind) &&
        !ProfileDesk::allowedAnonymously(kind) && !LoginDesk::allowedAnonymously(kind) &&
        !DemoDesk::allowedAnonymously(kind)) {
        replier_.reply(connection, request, Replier::notAuthorized("log in first"));
        return;
    }
    // Checked before any desk sees the request, so that the work one request causes stays bounded.
    // With the default limit, 1000 items pass and 1001 are refused.
    if (std::size_t items = namedItems(request); items > settings_.maxRequestItems) {
        replier_.reply(connection, request,
                       Replier::parsingError(
                           "the request names " + std::to_string(items) + " items, more than the " +
                           std::to_string(settings_.maxRequestItems) + " allowed"));
        return;
    }
    // A desk that returns nothing has not taken the request, and the next one is tried. The
    // meeting desk below is asked in the same way.
    if (auto answer = accountDesk_.answer(kind, userId, request)) {
        replier_.reply(connection, request, std::move(*answer));
        return;
    }
    if (ProfileDesk::handles(kind) || GroupDesk::handles(kind) || ContactDesk::handles(kind)) {
        // A request scripted to fail changes nothing: the script's error replaces
        // the acknowledgement.
        if (replier_.script()->failsWithError(kind)) {
            replier_.reply(connection, request, Replier::ack());
        } else if (auto answer = profileDesk_.answer(kind, userId, connection->id(), request)) {
            replier_.reply(connection, request, std::move(*answer));
        } else if (auto contactAnswer = contactDesk_.answer(kind, userId, request)) {
            replier_.reply(connection, request, std::move(*contactAnswer));
        } else {
            // By now the kind can only be one for the group desk: the other two desks have
            // declined it, and the outer check lets in no other kinds. That is why the result is
            // used without a test.
            replier_.reply(connection, request, *groupDesk_.answer(kind, userId, request));
        }
        return;
    }
    if (auto answer = meetingDesk_.answer(kind, userId, connection->id(), request)) {
        replier_.reply(connection, request, std::move(*answer));
        return;
    }
    if (ImportDesk::handles(kind)) {
        // This desk gets the connection and the request, since it sends its own reply.
        importDesk_.handle(connection, request, kind);
        return;
    }
    if (DemoDesk::handles(kind)) {
        replier_.reply(connection, request, demoDesk_.create());
        return;
    }
    using Root = OMRequestRoot;
    // The default answer is a plain acknowledgement; a case that only breaks out of the switch
    // sends that.
    OMResponse answer = Replier::ack();
    switch (kind) {
        case Root::kCheckVersionRequestFieldNumber:
            answer = loginDesk_.versionChecked();
            break;
        case Root::kLoginRequestFieldNumber:
            // No reply here: the password is checked on other threads, and checkPassword() replies
            // when the result is back.
            checkPassword(connection, request);
            return;
        case Root::kLoginWithTokenRequestFieldNumber: {
            // A scripted refusal comes before the token is looked at, so it also hits a valid one.
            if (auto refusal = loginDesk_.tokenRefusal()) {
                answer = std::move(*refusal);
                break;
            }
            auto owner =
                tokens_.resolve(request.GetExtension(Root::login_with_token_request).token());
            // Two steps can fail: the token may be unknown or expired, or its owner may have no
            // account. Both end in the same refusal, and logIn() never gets a null account.
            const Account* account = owner ? accounts_.findById(*owner) : nullptr;
            answer = account ? logIn(*connection, account)
                             : loginFailed(OMLoginFailedError::CAUSE_SESSION_TOKEN_REFUSED_5);
            break;
        }
        case Root::kExternalLoginRequestFieldNumber:
            loginDesk_.holdExternalLogIn(connection, request);
            return;
        case Root::kSendExternalAccessTokenRequestFieldNumber:
            // The same request serves an import and an external log-in. The import desk is asked
            // first; if it takes the token, nothing more is sent from here, otherwise the token
            // goes to the log-in desk.
            if (importDesk_.takeAccessToken(connection, request)) {
                return;
            }
            answer = loginDesk_.accessTokenSent(connection, request);
            break;
        case Root::kCheckMailAvailabilityRequestFieldNumber: {
            // Free when no account has it as its login.
            const auto& check = request.GetExtension(Root::check_mail_availability_request);
            answer = OMResponse();
            answer.MutableExtension(OMResponseRoot::check_mail_availability_response)
                ->set_mail_available(accounts_.findByLogin(check.mail()) == nullptr);
            break;
        }
        case Root::kLogoutRequestFieldNumber:
            // Revoked before endSession(), which clears the connection's token and with it the
            // only note of what to revoke.
            tokens_.revoke(connection->sessionToken);
            endSession(*connection);
            break;
        case Root::kDisconnectRequestFieldNumber:
            break;
        case Root::kUpdatePresenceRequestFieldNumber: {
            const auto status =
                request.GetExtension(Root::update_presence_request).presence_status();
            // Has to come before the push, which reads the timestamp set here. Contacts are told
            // within the call and see a hidden user as offline; the user's other sessions get the
            // true status below.
            setPresence(userId, status);
            OMPushUp push;
            auto* own = push.MutableExtension(OMPushUpRoot::own_presence_updated_push_up);
            own->set_timestamp(users_[userId].presenceTimestamp);
            own->set_presence_status(status);
            pushToOtherSessions(userId, connection->id(), push);
            break;
        }
        case Root::kLoadProfileRequestFieldNumber: {
            answer = OMResponse();
            auto* loaded = answer.MutableExtension(OMResponseRoot::profile_loaded_response);
            for (const auto& id : request.GetExtension(Root::load_profile_request).contact_ids()) {
                // Ids without an account are left out, so the answer can hold fewer profiles than
                // were asked for.
                if (const Account* account = accounts_.findById(id)) {
                    *loaded->add_profiles() = contactProfile(*account);
                }
            }
            break;
        }
        case Root::kLoadContactsRequestFieldNumber: {
            answer = OMResponse();
            auto* loaded = answer.MutableExtension(OMResponseRoot::contacts_loaded_response);
            const User& user = users_[userId];
            auto add = [&](const std::string& id, OMGroupType group) {
                // The account is used without a null test, so contacts and sent requests may only
                // hold ids of existing accounts. contactRequest() checks this before it stores
                // one.
                const Account* account = accounts_.findById(id);
                auto* contact = loaded->add_contacts();
                contact->set_user_id(id);
                contact->set_login(account->login);
                contact->set_nickname(account->nickname);
                *contact->mutable_group_id() = groupOfType(group);
                // Somebody who has only been asked shows as offline whatever the real status is;
                // presence is shared once the request has been accepted.
                contact->set_presence_status(group == OM_GROUP_TYPE_DEFAULT
                                                 ? visiblePresence(id)
                                                 : OM_PRESENCE_STATUS_OFFLINE);
                contact->set_timestamp(users_[id].presenceTimestamp);
            };
            for (const auto& id : user.contacts) {
                add(id, OM_GROUP_TYPE_DEFAULT);
            }
            for (const auto& id : user.requestsSent) {
                add(id, OM_GROUP_TYPE_INVITATIONS_SENT);
            }
            break;
        }
        case Root::kLoadContactEventsRequestFieldNumber: {
            answer = OMResponse();
            auto* loaded = answer.MutableExtension(OMResponseRoot::contact_events_loaded_response);
            // Requests others sent to the user are its invitations; the user's own
            // requests are the requested events.
            for (const auto& [askerId, time] : users_[userId].requestsReceived) {
                auto* event = loaded->add_contact_invitation_event();
                event->set_utc_timestamp(time);
                *event->mutable_contact() = shortProfile(*accounts_.findById(askerId));
            }
            for (const auto& askedId : users_[userId].requestsSent) {
                auto* event = loaded->add_contact_requested_event();
                // The time of a request is stored once, with the user who was asked.
                // contactRequest() writes both sides together, so each id in `requestsSent` has
                // its time there.
                event->set_utc_timestamp(users_[askedId].requestsReceived[userId]);
                *event->mutable_contact() = shortProfile(*accounts_.findById(askedId));
            }
            break;
        }
        case Root::kLoadActivitiesRequestFieldNumber: {
            answer = OMResponse();
            auto* loaded = answer.MutableExtension(OMResponseRoot::activities_loaded_response);
            for (const auto& [id, conference] : conferences_) {
                if (!conference->invited().contains(userId)) {
                    continue;
                }
                auto* active = loaded->add_active_conferences();
                active->set_conference_id(id);
                // The token belongs to this user, so that the user can join from the list without
                // having received the invitation push.
                active->set_security_token(conference->securityTokenFor(userId));
                active->set_conference_manager_host(settings_.host);
                active->set_conference_manager_port(conference->port());
                active->mutable_conference_info()->set_conference_id(id);
                *active->mutable_conference_info()->mutable_owner() =
                    shortProfile(*accounts_.findById(conference->ownerId()));
            }
            for (const auto& ended : endedConferences_[userId]) {
                *loaded->add_ended_conferences() = ended;
            }
            for (auto& scheduled : meetingDesk_.scheduledOf(userId)) {
                *loaded->add_scheduled_conferences() = std::move(scheduled);
            }
            break;
        }
        case Root::kGetBadgeCounterRequestFieldNumber:
            answer = badgeCounters(userId, request.GetExtension(Root::get_badge_counter_request));
            break;
        case Root::kClearActivitiesRequestFieldNumber:
        case Root::kClearEventsRequestFieldNumber:
            // Acknowledged; the journal keeps the timestamps for the tests.
            break;
        case Root::kLoadFavoritesRequestFieldNumber:
            answer = OMResponse();
            answer.MutableExtension(OMResponseRoot::favorites_loaded_response);
            break;
        case Root::kLoadEventsRequestFieldNumber:
            answer = OMResponse();
            // Touching the extension makes it present, so the client gets an events payload with
            // no events in it and not a response without a payload.
            answer.MutableExtension(OMResponseRoot::events_loaded_response);
            break;
        case Root::kCreateConferenceRequestFieldNumber: {
            // The meeting's members are invited afterwards (13005), not here.
            const auto& create = request.GetExtension(Root::create_conference_request);
            answer =
                createConference(userId, accountsAmong(create.guest_ids()), create.meeting_id());
            break;
        }
        case Root::kCreateMeetNowConferenceRequestFieldNumber: {
            const auto& create = request.GetExtension(Root::create_meet_now_conference_request);
            // The named guests and the meeting's participants end up in one set, so someone in
            // both is invited once. createConference() takes the owner out again.
            std::set<std::string> guests = accountsAmong(create.guest_ids());
            for (const auto& participant : meetingDesk_.participantsOf(create.meeting_id())) {
                guests.insert(participant);
            }
            answer = createConference(userId, std::move(guests), create.meeting_id());
            break;
        }
        case Root::kCreateConferenceFromMeetRequestFieldNumber:
            answer = createConferenceFromMeet(
                userId, request.GetExtension(Root::create_conference_from_meet_request).meet_id());
            break;
        case Root::kInviteUserRequestFieldNumber:
            // Scripted to fail, it invites nobody: the script's error replaces the answer.
            if (!replier_.script()->failsWithError(kind)) {
                answer = inviteUsers(userId, request.GetExtension(Root::invite_user_request));
            }
            break;
        case Root::kSendMailInvitationsRequestFieldNumber:
            answer = mailInvitationDesk_.answer(
                userId, request.GetExtension(Root::send_mail_invitations_request));
            break;
        case Root::kExternalNetworkShareRequestFieldNumber:
            // Acknowledged: the stand-in posts nowhere.
            break;
        case Root::kSearchPstnPhoneNumberRequestFieldNumber:
            answer =
                dialInDesk_.answer(request.GetExtension(Root::search_pstn_phone_number_request));
            break;
        case Root::kJoinConferenceRequestFieldNumber:
        case Root::kLeaveConferenceRequestFieldNumber:
        case Root::kCreateConferenceOffersRequestFieldNumber:
        case Root::kCreateConferenceAnswerRequestFieldNumber:
            // A conference that is found gets the connection and sends its own reply, hence the
            // return. An unknown or ended one is answered from here.
            if (Conference* conference = conferenceFor(request)) {
                conference->handle(connection, request);
                return;
            }
            answer = Replier::notFound("no such conference");
            break;
        case Root::kContactSubscriptionRequestFieldNumber:
            answer = contactRequest(
                userId, request.GetExtension(Root::contact_subscription_request).contact_id());
            break;
        case Root::kAcceptContactSubscriptionRequestFieldNumber:
            answer = acceptContact(
                userId,
                request.GetExtension(Root::accept_contact_subscription_request).contact_id());
            break;
        case Root::kDeclineContactSubscriptionRequestFieldNumber: {
            const auto& askerId =
                request.GetExtension(Root::decline_contact_subscription_request).contact_id();
            // The erase is also the test: 0 means there was no request from this user to decline.
            // Otherwise the asker's side is cleared too, so that neither keeps a half of it.
            if (users_[userId].requestsReceived.erase(askerId) == 0) {
                answer = Replier::notFound("no contact request from this user");
            } else {
                users_[askerId].requestsSent.erase(userId);
                OMPushUp push;
                push.MutableExtension(OMPushUpRoot::own_contact_subscription_declined_push_up)
                    ->set_contact_id(askerId);
                // Goes to the sessions of the user who declined; this case sends the asker no
                // push.
                pushToUser(userId, push);
            }
            break;
        }
        case Root::kRemoveContactSubscriptionRequestFieldNumber:
            answer = removeContact(
                userId,
                request.GetExtension(Root::remove_contact_subscription_request).contact_id());
            break;
        default:
            answer = Replier::notCarriedOut(request);
            break;
    }
    // The one reply for each case that has not returned, so the script can still replace the
    // answer here.
    replier_.reply(connection, request, std::move(answer));
}

// Checks a password off the server's thread and replies when the result is back. `logInsInFlight_`
// counts the unfinished checks of each connection.
void SessionService::checkPassword(const std::shared_ptr<PeerConnection>& connection,
                                   const OMRequest& request) {
    unsigned& inFlight = logInsInFlight_[connection->id()];
    // With the default limit of 4, a fifth log-in sent while four are still being checked gets the
    // transient error at once. It is not counted, so it takes no place from a later one.
    if (inFlight >= settings_.maxLogInsInFlight) {
        replier_.reply(connection, request, transientError());
        return;
    }
    ++inFlight;
    const auto& login = request.GetExtension(OMRequestRoot::login_request);
    // Null for an unknown login, which is still passed to check(). That must not report a match
    // for null, because the callback reads the account once `matches` is true.
    const Account* account = accounts_.findByLogin(login.login());
    passwords_.check(
        account, login.password(),
        [weak = weak_from_this(), waiting = std::weak_ptr(connection), request,
         account](bool matches) {
            // The service or the connection may have gone while the hash was computed; then there
            // is nobody to answer. The count needs no care in that case, as
            // peerConnectionDidClose() drops it.
            auto self = weak.lock();
            auto connection = waiting.lock();
            if (!self || !connection || !connection->isOpen()) {
                return;
            }
            // Looked up with find() and not by index, which would create a fresh entry for a
            // connection that has none.
            if (auto found = self->logInsInFlight_.find(connection->id());
                found != self->logInsInFlight_.end() && found->second > 0) {
                --found->second;
            }
            OMResponse answer;
            // A missing activation is reported only once the password has matched. With a wrong
            // password the client hears the same as for an unknown login.
            if (matches && !account->activated) {
                platform::log::info(kTag, "log-in refused: account not activated");
                answer = self->loginFailed(OMLoginFailedError::CAUSE_ACCOUNT_NOT_ACTIVATED);
            } else if (matches) {
                answer = self->logIn(*connection, account);
            } else {
                platform::log::info(kTag, "log-in refused: bad login or password");
                answer = self->loginFailed(OMLoginFailedError::CAUSE_BAD_LOGIN_OR_PASSWORD);
            }
            self->replier_.reply(connection, request, std::move(answer));
        });
}

// Logs the user out of a connection that stays open and can log in again. The token itself is not
// revoked here; logout does that beforehand.
void SessionService::endSession(PeerConnection& connection) {
    // Taken out and cleared in one step, so that isOnline() no longer counts this connection for
    // the user. The old id is still needed for the presence change.
    std::string userId = std::exchange(connection.userId, {});
    connection.sessionToken.clear();
    connection.setAuthenticated(false);
    if (!userId.empty() && !isOnline(userId)) {
        setPresence(userId, OM_PRESENCE_STATUS_OFFLINE);
    }
}

OMResponse SessionService::loginFailed(OMLoginFailedError::Cause cause) {
    return LoginDesk::loginFailed(cause);
}

// Makes the connection a session of `account`, which must not be null, and builds the answer.
// Passwords, tokens and the log-in desk all end up here.
OMResponse SessionService::logIn(PeerConnection& connection, const Account* account) {
    // Logging in as somebody else first ends the former user's session, so that this user goes
    // offline if it was the last one. Logging in again as the same user skips this, and the
    // contacts see no flicker.
    if (!connection.userId.empty() && connection.userId != account->userId) {
        endSession(connection);
    }
    connection.userId = account->userId;
    connection.setAuthenticated(true);
    // Each log-in issues a new token. The client gets it as its session id, and the connection
    // keeps it so that logout can revoke it.
    std::string token = tokens_.issue(account->userId);
    connection.sessionToken = token;
    platform::log::info(kTag, "logged in: " + account->login);

    OMResponse response;
    auto* loggedIn = response.MutableExtension(OMResponseRoot::logged_in_response);
    loggedIn->set_login(account->login);
    loggedIn->set_user_id(account->userId);
    loggedIn->set_session_id(token);
    loggedIn->set_server_timestamp(nowMilliseconds());
    loggedIn->set_network(OM_EXTERNAL_NETWORK_0);
    loggedIn->set_first_login(false);
    return response;
}

// The status other users may see: hidden, like an unknown user, reads as offline. Code that tells
// others about a user goes through this and not through the stored status.
OMPresenceStatus SessionService::visiblePresence(const std::string& userId) const {
    auto found = users_.find(userId);
    if (found == users_.end() || found->second.presence == OM_PRESENCE_STATUS_HIDDEN) {
        return OM_PRESENCE_STATUS_OFFLINE;
    }
    return found->second.presence;
}

// Stores the status and tells the user's contacts; people with a request still pending are not
// told. Setting the same status again sends the pushes again.
void SessionService::setPresence(const std::string& userId, OMPresenceStatus status) {
    User& user = users_[userId];
    user.presence = status;
    // Set before the loop, because pushPresenceTo() reads the stored status and time.
    user.presenceTimestamp = nowMilliseconds();
    for (const auto& contactId : user.contacts) {
        pushPresenceTo(contactId, userId);
    }
}

// Tells `receiverId` where `userId` stands. Both are plain strings, so swapping them compiles and
// sends the wrong person's presence.
void SessionService::pushPresenceTo(const std::string& receiverId, const std::string& userId) {
    OMPushUp push;
    auto* updated = push.MutableExtension(OMPushUpRoot::presence_updated_push_up);
    updated->set_timestamp(users_[userId].presenceTimestamp);
    updated->set_user_id(userId);
    updated->set_presence_status(visiblePresence(userId));
    pushToUser(receiverId, push);
}

// Records a contact request on both sides and tells both users. The asker keeps the other's id,
// the asked user keeps the asker's id with the time. Asking again renews the time and repeats the
// pushes.
OMResponse SessionService::contactRequest(const std::string& userId, const std::string& contactId) {
    const Account* contact = accounts_.findById(contactId);
    if (!contact || contactId == userId) {
        return Replier::notFound("no such user");
    }
    User& user = users_[userId];
    OMResponse response;
    auto* subscribed = response.MutableExtension(OMResponseRoot::contact_subscribed_response);
    *subscribed->mutable_contact() = shortProfile(*contact);
    // Already a contact: the answer names the default group, and nothing is stored or pushed.
    if (user.contacts.contains(contactId)) {
        *subscribed->mutable_group_id() = groupOfType(OM_GROUP_TYPE_DEFAULT);
        return response;
    }
    *subscribed->mutable_group_id() = groupOfType(OM_GROUP_TYPE_INVITATIONS_SENT);
    std::int64_t now = nowMilliseconds();
    user.requestsSent.insert(contactId);
    users_[contactId].requestsReceived[userId] = now;

    OMPushUp push;
    auto* received = push.MutableExtension(OMPushUpRoot::contact_subscription_received_push_up);
    *received->mutable_sender() = shortProfile(*accounts_.findById(userId));
    received->set_utc_timestamp(now);
    pushToUser(contactId, push);

    OMPushUp own;
    auto* ownSubscribed = own.MutableExtension(OMPushUpRoot::own_contact_subscribed_push_up);
    *ownSubscribed->mutable_contact() = shortProfile(*contact);
    *ownSubscribed->mutable_group_id() = groupOfType(OM_GROUP_TYPE_INVITATIONS_SENT);
    // Goes to the asker's own sessions, so that other devices also show the request as sent.
    pushToUser(userId, own);
    return response;
}

// Turns a pending request into a contact on both sides. There must be one from `askerId`;
// accepting without it is answered with an error.
OMResponse SessionService::acceptContact(const std::string& userId, const std::string& askerId) {
    User& user = users_[userId];
    const Account* asker = accounts_.findById(askerId);
    // The erase both checks for the request and uses it up, so a second accept finds nothing and
    // fails.
    if (!asker || user.requestsReceived.erase(askerId) == 0) {
        return Replier::notFound("no contact request from this user");
    }
    User& other = users_[askerId];
    other.requestsSent.erase(userId);
    // The two may have asked each other. If A and B both sent requests and B accepts A's, B's own
    // request to A is settled here as well and does not stay pending between contacts.
    user.requestsSent.erase(askerId);
    other.requestsReceived.erase(userId);
    user.contacts.insert(askerId);
    other.contacts.insert(userId);

    OMPushUp push;
    auto* accepted = push.MutableExtension(OMPushUpRoot::contact_subscription_accepted_push_up);
    *accepted->mutable_contact() = shortProfile(*accounts_.findById(userId));
    *accepted->mutable_group_id() = groupOfType(OM_GROUP_TYPE_DEFAULT);
    accepted->set_utc_timestamp(nowMilliseconds());
    // The asker gets only the short profile, while the accepting user's sessions and the answer
    // get the asker's full contact profile.
    pushToUser(askerId, push);
    OMPushUp own;
    auto* ownAccepted =
        own.MutableExtension(OMPushUpRoot::own_contact_subscription_accepted_push_up);
    *ownAccepted->mutable_contact() = contactProfile(*asker);
    *ownAccepted->mutable_group_id() = groupOfType(OM_GROUP_TYPE_DEFAULT);
    pushToUser(userId, own);
    // Now that they are contacts, each learns where the other stands.
    pushPresenceTo(askerId, userId);
    pushPresenceTo(userId, askerId);

    OMResponse response;
    auto* answer =
        response.MutableExtension(OMResponseRoot::contact_subscription_accepted_response);
    *answer->mutable_contact() = contactProfile(*asker);
    *answer->mutable_group_id() = groupOfType(OM_GROUP_TYPE_DEFAULT);
    return response;
}

// Ends whatever links the two users: a contact, a request sent or a request received. So it also
// serves to withdraw a request.
OMResponse SessionService::removeContact(const std::string& userId, const std::string& contactId) {
    User& user = users_[userId];
    auto other = users_.find(contactId);
    if (other == users_.end()) {
        return Replier::notFound("no such user");
    }
    // The counts are added so that all three erases run; with a logical or, the first hit would
    // leave the others in place. The sum is above 0 if anything was there.
    bool known = user.contacts.erase(contactId) + user.requestsSent.erase(contactId) +
                     user.requestsReceived.erase(contactId) >
                 0;
    other->second.contacts.erase(userId);
    other->second.requestsSent.erase(userId);
    other->second.requestsReceived.erase(userId);
    if (!known) {
        return Replier::notFound("not a contact");
    }
    OMPushUp push;
    // Names the user who removed, because it goes to the other one, from whose list that user
    // disappears. The remover gets just the acknowledgement.
    push.MutableExtension(OMPushUpRoot::own_contact_removed_push_up)->set_contact_id(userId);
    pushToUser(contactId, push);
    return Replier::ack();
}

// Counts what waits for the user and answers the types asked for. Example: one live conference of
// the user's own, one the user is invited to but has not joined, 3 unread meetings and 1 scheduled
// conference. If both conferences list the user as invited, that gives 2 live, 1 invitation, 3 and
// 1, and 7 in total.
OMResponse SessionService::badgeCounters(const std::string& userId,
                                         const OMGetBadgeCounterRequest& request) {
    std::map<OMBadgeCounterType, std::int32_t> counts;
    for (const auto& [id, conference] : conferences_) {
        // A closed conference can still be in the map until conferenceEnded() has erased it, and
        // must not count as live.
        if (conference->isClosed() || !conference->invited().contains(userId)) {
            continue;
        }
        ++counts[OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES];
        if (conference->ownerId() != userId && !conference->hasJoined(userId)) {
            ++counts[OM_BADGE_COUNTER_TYPE_CONFERENCE_INVITATIONS];
        }
    }
    counts[OM_BADGE_COUNTER_TYPE_MEETINGS] = meetingDesk_.unreadMeetingsOf(userId);
    counts[OM_BADGE_COUNTER_TYPE_SCHEDULED_CONFERENCES] =
        static_cast<std::int32_t>(meetingDesk_.scheduledOf(userId).size());
    std::int32_t all = 0;
    for (const auto& [type, count] : counts) {
        all += count;
    }
    // Entered after the loop, so that the total is not added to itself.
    counts[OM_BADGE_COUNTER_TYPE_ALL] = all;

    std::vector<OMBadgeCounterType> types(request.badge_counter_types().size());
    for (int at = 0; at < request.badge_counter_types_size(); ++at) {
        types[static_cast<std::size_t>(at)] =
            static_cast<OMBadgeCounterType>(request.badge_counter_types(at));
    }
    // Asking for the total means asking for each type: the list is replaced by the enum's whole
    // range, the total included.
    if (std::find(types.begin(), types.end(), OM_BADGE_COUNTER_TYPE_ALL) != types.end()) {
        types.clear();
        for (int type = OMBadgeCounterType_MIN; type <= OMBadgeCounterType_MAX; ++type) {
            types.push_back(static_cast<OMBadgeCounterType>(type));
        }
    }
    OMResponse response;
    auto* badges = response.MutableExtension(OMResponseRoot::badge_counter_get_response);
    for (OMBadgeCounterType type : types) {
        auto* counter = badges->add_badge_counters();
        counter->set_badge_counter_type(type);
        // Indexing gives 0 for a type nothing was counted for, so each requested type gets an
        // entry.
        counter->set_number(counts[type]);
    }
    return response;
}

// Keeps the ids that have an account and drops the others without an error; the set also removes
// duplicates. Later steps use the accounts of the guests without a null test and rely on this.
std::set<std::string> SessionService::accountsAmong(
    const google::protobuf::RepeatedPtrField<std::string>& ids) const {
    std::set<std::string> members;
    for (const auto& id : ids) {
        if (accounts_.findById(id)) {
            members.insert(id);
        }
    }
    return members;
}

OMInvitation SessionService::invitationOf(const std::string& guestId, std::int64_t now) const {
    OMInvitation invitation;
    *invitation.mutable_user() = shortProfile(*accounts_.findById(guestId));
    // The guest rings from now, on the server's clock.
    invitation.set_countdown_timestamp(now);
    return invitation;
}

// Invites one guest by push. The list names the guests invited together, so that each can see who
// else is being called. A guest who is offline gets no push, but finds the conference among the
// active ones when loading activities.
void SessionService::pushInvitation(
    const Conference& conference, const std::string& inviterId,
    const google::protobuf::RepeatedPtrField<OMInvitation>& invitations,
    const std::string& guestId) {
    OMPushUp push;
    auto* received = push.MutableExtension(OMPushUpRoot::invitation_received_push_up);
    received->set_conference_id(conference.id());
    received->set_conference_manager_host(settings_.host);
    received->set_conference_manager_port(conference.port());
    received->set_inviter_id(inviterId);
    *received->mutable_invitations() = invitations;
    *received->mutable_conference_info() = conference.info();
    // Each guest gets the token that admits that guest alone.
    received->set_security_token(conference.securityTokenFor(guestId));
    pushToUser(guestId, push);
}

// Opens a conference with a manager on a port of its own, registers it, invites the guests and
// returns the owner's answer. The owner and the guests must have accounts, since their profiles
// are read without a test.
OMResponse SessionService::createConference(const std::string& ownerId,
                                            std::set<std::string> guests,
                                            const std::string& meetingId) {
    std::set<std::string> invited = std::move(guests);
    // The owner may be among the guests, for instance as a participant of the meeting, and must
    // not get an invitation to the conference being started.
    invited.erase(ownerId);

    Conference::Events events;
    // A weak pointer, because the service owns the conference: a strong one back would keep both
    // alive for good.
    events.pushToUser = [weak = weak_from_this()](const std::string& userId, const OMPushUp& push) {
        if (auto self = weak.lock()) {
            self->pushToUser(userId, push);
        }
    };
    events.ended = [weak = weak_from_this()](const std::string& id) {
        if (auto self = weak.lock()) {
            self->conferenceEnded(id);
        }
    };
    Conference::Settings conferenceSettings{ConnectionLimits::of(settings_), faults_,
                                            settings_.acceptRetryDelay,
                                            settings_.conferenceUnjoinedTimeout, journal_};
    auto conference =
        std::make_shared<Conference>(context_, replier_, std::move(conferenceSettings), newId(),
                                     ownerId, invited, std::move(events), mediaMaker_);
    // Listening comes before the conference is entered anywhere, so a failure leaves nothing to
    // undo. The default range, 10100 to 10199, has room for 100 conferences at once.
    if (!conference->listen(settings_.host, settings_.conferencePortFirst,
                            settings_.conferencePortLast)) {
        platform::log::warning(kTag, "no free port for a conference manager");
        return transientError();
    }
    conferences_[conference->id()] = conference;
    // The start time, with nobody joined yet. conferenceEnded() needs this record to write the
    // history.
    history_[conference->id()] = {nowMilliseconds(), {}};

    OMConferenceInfo info;
    info.set_conference_id(conference->id());
    info.set_meeting_id(meetingId);
    *info.mutable_owner() = shortProfile(*accounts_.findById(ownerId));
    // Must be set before the invitations go out, because pushInvitation() sends the conference's
    // own info.
    conference->setInfo(info);
    std::int64_t now = nowMilliseconds();

    OMResponse response;
    auto* created = response.MutableExtension(OMResponseRoot::conference_created_response);
    created->set_conference_id(conference->id());
    created->set_security_token(conference->securityTokenFor(ownerId));
    created->set_conference_manager_host(settings_.host);
    created->set_conference_manager_port(conference->port());
    *created->mutable_conference_info() = info;
    // The list is completed first and pushed in a second loop. In a single loop, the first guest
    // would get a list without the later ones.
    for (const auto& guest : invited) {
        *created->add_invitations() = invitationOf(guest, now);
    }
    for (const auto& guest : invited) {
        pushInvitation(*conference, ownerId, created->invitations(), guest);
    }
    return response;
}

// Starts the conference of a scheduled meet, if the meeting desk finds it for this user.
OMResponse SessionService::createConferenceFromMeet(const std::string& userId,
                                                    const std::string& meetId) {
    std::optional<MeetingDesk::Meet> meet = meetingDesk_.meetFor(userId, meetId);
    if (!meet) {
        return Replier::notFound("no such scheduled conference");
    }
    std::set<std::string> guests(meet->memberIds.begin(), meet->memberIds.end());
    // The one who starts it need not be the meet's owner, so the owner joins the guests here. If A
    // owns the meet with members B and C, and B starts it, the guests are A, B and C, and
    // createConference() then takes out B.
    guests.insert(meet->ownerId);
    return createConference(userId, std::move(guests), meet->meetingId);
}

// Adds guests to a running conference. Newly invited users get an invitation, those invited
// earlier learn of it, and the inviter gets the list as the answer.
OMResponse SessionService::inviteUsers(const std::string& userId,
                                       const OMInviteUserRequest& request) {
    auto found = conferences_.find(request.conference_id());
    // The inviter must present a token the conference admits. An unknown conference and a wrong
    // token get the same answer.
    if (found == conferences_.end() || !found->second->admits(userId, request.security_token())) {
        return Replier::notAuthorized("no such conference, or not invited");
    }
    Conference& conference = *found->second;
    // A copy taken before invite() adds anyone, so that the loop at the end reaches only those who
    // were there before.
    const std::set<std::string> before = conference.invited();
    const std::int64_t now = nowMilliseconds();
    OMResponse response;
    auto* answered = response.MutableExtension(OMResponseRoot::user_invited_response);
    for (const auto& guest : request.guest_users()) {
        // Unknown ids and guests the conference does not take are left out of the answer.
        if (accounts_.findById(guest) && conference.invite(guest)) {
            *answered->add_invitations() = invitationOf(guest, now);
        }
    }
    // Nobody new: the answer carries an empty list, and no push is sent.
    if (answered->invitations().empty()) {
        return response;
    }
    for (const auto& invitation : answered->invitations()) {
        pushInvitation(conference, userId, answered->invitations(), invitation.user().user_id());
    }
    OMPushUp push;
    auto* invited = push.MutableExtension(OMPushUpRoot::user_invited_push_up);
    invited->set_conference_id(conference.id());
    invited->set_inviter_id(userId);
    *invited->mutable_invitations() = answered->invitations();
    for (const auto& other : before) {
        if (other != userId) {
            pushToUser(other, push);
        }
    }
    return response;
}

// Writes an ended conference into the history of each invited user and then forgets it. The record
// and the conference are both needed for that; if either is missing, only the clean-up is done.
void SessionService::conferenceEnded(const std::string& id) {
    auto found = conferences_.find(id);
    auto record = history_.find(id);
    if (found != conferences_.end() && record != history_.end()) {
        const Conference& conference = *found->second;
        OMEndedConferenceActivity ended;
        ended.set_timestamp(record->second.startedAt);
        // From milliseconds to whole seconds, rounded down: 90500 ms become 90.
        ended.set_duration((nowMilliseconds() - record->second.startedAt) / 1000);
        ended.mutable_conference_info()->set_conference_id(id);
        *ended.mutable_conference_info()->mutable_owner() =
            shortProfile(*accounts_.findById(conference.ownerId()));
        // The participants are filled in completely before the next loop, which stores a copy of
        // `ended` for each user. From then on only the status changes between copies.
        for (const auto& userId : conference.invited()) {
            *ended.add_participants() = shortProfile(*accounts_.findById(userId));
        }
        for (const auto& userId : conference.invited()) {
            // The owner counts as attending without a joined push; the others need to have sent
            // one while the conference ran.
            const bool attended =
                userId == conference.ownerId() || record->second.joined.contains(userId);
            ended.set_status(attended ? OM_CONFERENCE_STATUS_ATTENDED
                                      : OM_CONFERENCE_STATUS_MISSED);
            endedConferences_[userId].push_back(ended);
        }
    }
    if (record != history_.end()) {
        history_.erase(record);
    }
    // Erased at the very end, since the history above is read from the conference this entry
    // holds.
    conferences_.erase(id);
}

// The id and names only, without login or presence, for invitations and requests between people
// who may not be contacts.
OMShortProfile SessionService::shortProfile(const Account& account) const {
    OMShortProfile profile;
    profile.set_user_id(account.userId);
    profile.set_nickname(account.nickname);
    profile.set_firstname(account.firstName);
    profile.set_lastname(account.lastName);
    return profile;
}

OMContactProfile SessionService::contactProfile(const Account& account) {
    OMContactProfile contact;
    contact.set_user_id(account.userId);
    contact.set_login(account.login);
    // Goes through visiblePresence(), so that a hidden user's profile does not give the true
    // status away.
    contact.set_presence_status(visiblePresence(account.userId));
    *contact.mutable_profile() = profileDesk_.profileOf(account);
    return contact;
}

}  // namespace ombrel::server
