#pragma once

#include "envelope/ClientCommon.pb.h"

// Decides which server messages a collector or a listener takes.
class MessageFiltering {
  public:
    virtual ~MessageFiltering() = default;
    virtual bool accept(const OMClientMessageUp& message) const = 0;
};
