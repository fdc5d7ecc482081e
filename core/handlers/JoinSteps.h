#pragma once

#include "Media/sdp/SdpMessage.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/Session.h"
#include "platform/error/Error.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <optional>
#include <string_view>

class Conference;

// The steps that the conference join and the demonstration join take alike, up to
// the server's answer. A join that fails on the way leaves nothing behind: no
// microphone runs without a conference, and no registration without a join.
namespace join_steps {

// The before-step of every join: the conference whose sound runs is left,
// synchronously. The caller holds the conference lock, so that nothing starts
// between this leave and its join.
void leaveActiveConference(RequestExecutor& executor, platform::Error* error);

// The media started for `userId` and the master connection's offer; none when the
// engine makes none: the sound is stopped again, the failure logged under `logTag`
// and `error` set.
std::optional<SdpMessage> startMediaWithMasterOffer(Conference& conference, const KTGUID& userId,
                                                    std::string_view logTag,
                                                    platform::Error* error);

// The conference's media session, registered for its manager's host and port. No
// join runs on a dead registration: one left by a failure, or whose connection has
// closed since, is ended and made anew. None, with `error` set, when it cannot be
// had.
std::unique_ptr<Session> openMediaSession(MediaSessionStore& store, const Conference& conference,
                                          platform::Error* error);

// Stops the sound and ends the registration: a join that failed before it joined.
void abandon(MediaSessionStore& store, Conference& conference);

// The media session and the join request that `doJoin(session, error)` sends on it;
// `missing` when neither an answer nor an error comes. Any failure abandons the
// join before it is reported.
template <typename Response, typename DoJoin>
std::shared_ptr<const Response> joinOnMediaSession(MediaSessionStore& store, Conference& conference,
                                                   const DoJoin& doJoin,
                                                   const platform::Error& missing,
                                                   platform::Error* error) {
    platform::Error slot;
    std::shared_ptr<const Response> joined;
    if (std::unique_ptr<Session> session = openMediaSession(store, conference, &slot)) {
        joined = doJoin(*session, &slot);
        if (!joined && !slot.isSet()) {
            slot = missing;
        }
    }
    if (slot.isSet()) {
        abandon(store, conference);
        platform::setError(error, std::move(slot));
        return nullptr;
    }
    return joined;
}

}  // namespace join_steps
