/*
 * Formats a request's class name and number, as in "<LoginRequest #7>".
 */
#include "core/requests/RequestRecord.h"

std::string describeRequest(const KTBaseRequest& request) {
    return "<" + request.className() + " #" +
           std::to_string(request.requestIdentifier().requestId()) + ">";
}
