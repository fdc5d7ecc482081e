#pragma once

#include "envelope/ClientCommon.pb.h"

#include <memory>

// The keep-alive push that the main and conference connections send at a fixed
// interval; the server does not answer it.
class KeepAlive {
  public:
    static std::shared_ptr<const OMPushDown> forgePushDown();
    static std::shared_ptr<const OMClientMessageDown> forgeKeepAlive();
};
