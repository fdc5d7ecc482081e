/*
 * Turns a handler's session kind into the matching open call of the store and passes ownership of
 * the session to the caller. A missing store or a failed opening is reported by a null result,
 * misuse by an exception.
 */
#include "core/handlers/HandlerSession.h"

#include "core/connection/ConnectionErrors.h"

#include <stdexcept>

std::unique_ptr<Session> openHandlerSession(SessionStore* store, HandlerSession kind,
                                            platform::Error* error) {
    if (store == nullptr) {
        // A handler made outside a container has no store.
        platform::setError(error, requestError(RequestError::InternalFailure,
                                               "the handler was given no session store"));
        return nullptr;
    }
    switch (kind) {
        case HandlerSession::Main:
            return store->openSession(error);
        case HandlerSession::Anonymous:
            return store->openAnonymousSession(error);
        case HandlerSession::Background:
            return store->openBackgroundSession(error);
        // Leaves the switch for the throw below. Without a default label, a compiler can warn when
        // a new kind has no case.
        case HandlerSession::OwnChoice:
            break;
    }
    throw std::logic_error("a handler that opens its own session asked for one of the store's");
}
