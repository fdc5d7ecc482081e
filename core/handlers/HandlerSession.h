#pragma once

#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/SessionStore.h"
#include "platform/error/Error.h"

#include <memory>

// Which session a handler's request goes out on; the typed handler bases open it
// before the handler's own steps run.
enum class HandlerSession {
    Main,        // the shared main connection, connected on first use
    Anonymous,   // a one-shot connection to the default session server
    Background,  // a one-shot connection to the session server of the version check
    OwnChoice,   // none: the handler opens its own (conference connections)
};

// Opens the session of `kind` from `store`; none, with `error` filled, when it
// cannot be had. OwnChoice is no session to open: a programming error.
std::unique_ptr<Session> openHandlerSession(SessionStore* store, HandlerSession kind,
                                            platform::Error* error);
