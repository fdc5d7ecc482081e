/*
 * Builds the keep-alive in two layers, the push with its extension first and the client envelope
 * around it. The payload is a default instance, so no field is set.
 */
#include "core/connection/framing/KeepAlive.h"

#include "core/connection/client/ClientMessageBuilder.h"
#include "core/connection/client/MessageExtensions.h"
#include "pushes/PushDown.pb.h"

std::shared_ptr<const OMPushDown> KeepAlive::forgePushDown() {
    return MessageExtensions::buildPushDown(OMPushDownRoot::keepAlivePushDown(),
                                            OMKeepAlivePushDown::defaultInstance());
}

std::shared_ptr<const OMClientMessageDown> KeepAlive::forgeKeepAlive() {
    return ClientMessageBuilder::buildWithPush(*forgePushDown());
}
