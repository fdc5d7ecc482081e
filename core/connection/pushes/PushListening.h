#pragma once

#include "core/connection/pushes/PushPublishing.h"
#include "pushes/PushUp.pb.h"

#include <google/protobuf/message.h>

#include <memory>

// Which connections a kind of push is accepted from.
enum class PushScope {
    Account,     // the user's own data: only the main session
    Conference,  // a conference: the main session, or that conference's connection
    Any,         // errors: the main session or any conference's connection
};

// Recognises one kind of server push. Stateless; called on the delivery queue of
// whichever connection received the push, possibly on two threads at once.
class PushListening {
  public:
    virtual ~PushListening() = default;
    // Publishes the payload when the envelope carries this listener's extension.
    virtual void handlePush(const std::shared_ptr<const OMPushUp>& push,
                            PushPublishing& publisher) = 0;
    // The payload, sharing the envelope's ownership; none without the extension.
    virtual std::shared_ptr<const google::protobuf::Message> tryExtract(
        const std::shared_ptr<const OMPushUp>& push) const = 0;
    virtual PushScope scope() const = 0;
};
