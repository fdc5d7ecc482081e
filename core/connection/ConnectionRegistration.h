#pragma once

#include "core/connection/client/MessageListening.h"
#include "platform/di/Container.h"

#include <functional>
#include <memory>

// The connection layer's list of the composition root (registerCore): registers
// with a container the shared objects of the layer, SessionSettings,
// UserSessionHolder, SessionStore, MediaSessionStore, ClientMessageBuilder and
// ProtocolVersionReader, each one shared instance, made on first lookup with the
// container's KTEventBus; the request pipeline (RequestExecutor and what it makes
// per request); the push pipeline (ConnectionRoleRegistry, ListenerArrayBuilder
// and the listeners, PushAggregator). A test or the start-up that registers its
// own SessionSettings first keeps it.
//
// `pushListener`, when given, is asked at each new client for the listener of
// the server pushes (the push aggregator), so that every connected client, main,
// conference or one-shot, passes its pushes to it.
using PushListenerLookup = std::function<std::shared_ptr<MessageListening>()>;
void registerConnectionClasses(platform::di::Container& container,
                               PushListenerLookup pushListener = {});
