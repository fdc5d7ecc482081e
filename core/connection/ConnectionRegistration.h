#pragma once

#include "platform/di/Container.h"

// The connection layer's list of the composition root (registerCore): registers
// with a container the shared objects of the layer, SessionSettings,
// UserSessionHolder, SessionStore, MediaSessionStore, ClientMessageBuilder and
// ProtocolVersionReader, each one shared instance, made on first lookup with the
// container's KTEventBus; the request pipeline (RequestExecutor and what it makes
// per request); the push pipeline (ConnectionRoleRegistry, ListenerArrayBuilder
// and the listeners, PushAggregator). A test or the start-up that registers its
// own SessionSettings first keeps it.
//
// Every client that the session stores make, main, conference or one-shot, has
// the container's push aggregator installed as its listener before it connects;
// the stores record their main and conference connections in the container's
// ConnectionRoleRegistry, so that the aggregator takes the pushes of those.
void registerConnectionClasses(platform::di::Container& container);
