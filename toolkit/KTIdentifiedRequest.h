#pragma once

#include "toolkit/KTRequestIdentifier.h"

// A request that carries its identifier from the moment it is made.
class KTIdentifiedRequest {
  public:
    virtual ~KTIdentifiedRequest() = default;
    virtual const KTRequestIdentifier& requestIdentifier() const = 0;
};
