#pragma once

#include "toolkit/KTBaseRequest.h"

#include <string>

// The base of the request value objects answered with a result. Each class names
// itself: `LoginRequest() : RequestBase("LoginRequest")`; its handler is found
// from that name ("LoginHandler").
class RequestBase : public KTBaseRequest {
  protected:
    explicit RequestBase(std::string className) : KTBaseRequest(std::move(className)) {}
};
