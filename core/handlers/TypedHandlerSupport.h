#pragma once

#include "core/connection/sessions/SessionStore.h"
#include "core/handlers/HandlerSession.h"
#include "platform/error/Error.h"
#include "toolkit/KTBaseRequest.h"

#include <memory>

namespace handlers_detail {

// A request of another class than the handler's: the factory finds handlers by
// the request's name, so only a hand-made dispatch gets here; it fails with 131.
platform::Error wrongRequestClassError(const KTBaseRequest& request);

// The request in the handler's own type, or none with `error` filled.
template <typename Request, typename Given>
std::shared_ptr<Request> typedRequest(const std::shared_ptr<Given>& request,
                                      platform::Error* error) {
    auto typed = std::dynamic_pointer_cast<Request>(request);
    if (!typed && request) {
        platform::setError(error, wrongRequestClassError(*request));
    }
    return typed;
}

}  // namespace handlers_detail
