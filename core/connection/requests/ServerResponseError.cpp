/*
 * Packs a server's error response into a Rejected request error and takes it out again.
 */
#include "core/connection/requests/ServerResponseError.h"

#include "core/connection/ConnectionErrors.h"

#include <string>

platform::Error ServerResponseError::errorWithServerError(
    std::shared_ptr<const OMErrorResponse> serverError) {
    platform::Error error = requestError(RequestError::Rejected);
    error.userInfo[kServerErrorKey] = std::move(serverError);
    return error;
}

std::shared_ptr<const OMErrorResponse> ServerResponseError::serverError(
    const platform::Error& error) {
    if (!error.is(RequestErrorDomain, RequestError::Rejected)) {
        return nullptr;
    }
    // The type asked for matches the one stored above, constness included. A Rejected error
    // without the key gives null.
    return error.info<std::shared_ptr<const OMErrorResponse>>(kServerErrorKey).value_or(nullptr);
}
