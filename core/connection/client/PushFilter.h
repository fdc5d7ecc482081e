#pragma once

#include "core/connection/client/MessageFiltering.h"

// Takes every message that carries a server push.
class PushFilter : public MessageFiltering {
  public:
    bool accept(const OMClientMessageUp& message) const override;
};
