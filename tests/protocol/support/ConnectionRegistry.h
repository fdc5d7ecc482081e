// The registry with which the connection decodes every message of the server: the
// extensions of the responses, the client pushes, the server pushes and the requests,
// registered in that order. Made once, then only read.
#pragma once

#include "envelope/ClientCommon.pb.h"
#include "protocol/runtime/OMExtensionRegistry.h"
#include "pushes/PushDown.pb.h"
#include "pushes/PushUp.pb.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"

inline const OMExtensionRegistry& connectionRegistry() {
    static const OMExtensionRegistry registry = [] {
        OMExtensionRegistry made;
        OMResponseRoot::registerAllExtensions(made);
        OMPushDownRoot::registerAllExtensions(made);
        OMPushUpRoot::registerAllExtensions(made);
        OMRequestRoot::registerAllExtensions(made);
        return made;
    }();
    return registry;
}
