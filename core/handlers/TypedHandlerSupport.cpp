/*
 * Builds the internal-failure error for a mismatched request, naming the class it reports so the
 * wrong dispatch can be traced.
 */
#include "core/handlers/TypedHandlerSupport.h"

#include "core/connection/ConnectionErrors.h"

namespace handlers_detail {

platform::Error wrongRequestClassError(const KTBaseRequest& request) {
    return requestError(RequestError::InternalFailure,
                        "a handler was given a request of another class: " + request.className());
}

}  // namespace handlers_detail
