#pragma once

#include "core/connection/client/MessageFiltering.h"
#include "core/connection/client/MessageListening.h"

#include <memory>

// A client's listener with the filter that decides what reaches it. The listener
// is held weakly: one that is gone hears nothing.
class MessageListenerWrapper {
  public:
    MessageListenerWrapper(std::weak_ptr<MessageListening> listener,
                           std::unique_ptr<MessageFiltering> filter);

    void notify(const std::shared_ptr<const OMClientMessageUp>& message,
                const MessageOrigin& origin) const;
    bool wraps(const MessageListening* listener) const;

  private:
    const std::weak_ptr<MessageListening> listener_;
    const std::unique_ptr<MessageFiltering> filter_;
};
