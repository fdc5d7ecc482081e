#pragma once

#include "core/connection/client/ProtocolVersionReader.h"
#include "envelope/ClientCommon.pb.h"

#include <memory>
#include <string>

// Wraps a request or a client push in the one envelope the client sends. The
// envelope's protocol version field is never set: the server does not expect it.
class ClientMessageBuilder {
  public:
    ClientMessageBuilder();
    explicit ClientMessageBuilder(std::shared_ptr<ProtocolVersionReader> protocolVersionReader);

    static std::shared_ptr<const OMClientMessageDown> buildWithRequest(const OMRequest& request);
    static std::shared_ptr<const OMClientMessageDown> buildWithPush(const OMPushDown& push);

    std::string protocolVersion() const;

  private:
    std::shared_ptr<ProtocolVersionReader> protocolVersionReader_;
};
