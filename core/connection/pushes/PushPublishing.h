#pragma once

#include <google/protobuf/message.h>

#include <memory>

// Takes the payloads that the push listeners find in the server's pushes.
class PushPublishing {
  public:
    virtual ~PushPublishing() = default;
    virtual void publish(const std::shared_ptr<const google::protobuf::Message>& payload) = 0;
};
