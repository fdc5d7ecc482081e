#pragma once

#include "platform/error/Error.h"
#include "responses/Response.pb.h"

#include <memory>

// The error of a request that the server answered with an error response:
// "RequestErrorDomain" 130, carrying that response, whose one extension is the
// server's error message (getFirstExtension takes it out whatever its kind).
class ServerResponseError {
  public:
    static platform::Error errorWithServerError(std::shared_ptr<const OMErrorResponse> serverError);
    // The carried error response; none for any other error (a cancelled request
    // has the same code but carries nothing).
    static std::shared_ptr<const OMErrorResponse> serverError(const platform::Error& error);

    static constexpr const char* kServerErrorKey = "serverError";
};
