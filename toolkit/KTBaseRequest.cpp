/*
 * Derives a request's type from its class name and makes its first identifier from that type.
 */
#include "toolkit/KTBaseRequest.h"

#include <utility>

// className_ is declared before requestIdentifier_, so it is already set when the type is derived
// from it.
KTBaseRequest::KTBaseRequest(std::string className)
    : className_(std::move(className)),
      requestIdentifier_(KTRequestIdentifier::identifierWithType(typeForClassName(className_))) {}

KTBaseRequest::~KTBaseRequest() = default;

std::string KTBaseRequest::typeForClassName(std::string_view className) {
    // Without a "Request", find gives npos and substr takes the whole name.
    return std::string(className.substr(0, className.find("Request")));
}
