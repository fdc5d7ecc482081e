#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <string_view>

// A push manager: takes the payloads whose class it names.
class PushHandling {
  public:
    virtual ~PushHandling() = default;
    // `className` is the payload's exact class name ("OMInvitationReceivedPushUp").
    virtual bool canHandleType(std::string_view className) const = 0;
    // Schedules the handling on the main thread and returns without waiting.
    virtual void handle(const std::shared_ptr<const google::protobuf::Message>& payload) = 0;
};
