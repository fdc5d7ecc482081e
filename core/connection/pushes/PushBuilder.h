#pragma once

#include "envelope/ClientCommon.pb.h"
#include "toolkit/KTGUID.h"

#include <memory>

// The two client pushes that tell the main session about a conference.
class PushBuilder {
  public:
    static std::shared_ptr<const OMPushDown> conferenceJoined(const KTGUID& conferenceId);
    static std::shared_ptr<const OMPushDown> conferenceDeclined(const KTGUID& conferenceId);
};
