#pragma once

#include "toolkit/KTBaseRequest.h"

#include <string>

// The base of the request value objects answered with nothing but success or failure.
class OneWayRequest : public KTBaseRequest {
  protected:
    explicit OneWayRequest(std::string className) : KTBaseRequest(std::move(className)) {}
};
