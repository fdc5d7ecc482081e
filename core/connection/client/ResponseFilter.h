#pragma once

#include "core/connection/client/MessageFiltering.h"

// Takes every message that carries a response.
class ResponseFilter : public MessageFiltering {
  public:
    bool accept(const OMClientMessageUp& message) const override;
};
