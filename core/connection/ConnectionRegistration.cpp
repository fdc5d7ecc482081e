/*
 * Tells the container how to make the connection layer's objects, some by type alone, others
 * through lambdas that look up the constructor arguments when the object is made. The two session
 * stores get their session providers from one common lambda, and the clients those providers make
 * report to the container's push aggregator. Since the lambdas run at lookup, a class may be
 * registered before the ones it depends on.
 */
#include "core/connection/ConnectionRegistration.h"

#include "core/connection/client/ClientMessageBuilder.h"
#include "core/connection/client/ProtocolVersionReader.h"
#include "core/connection/pushes/ListenerArrayBuilder.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/pushes/PushListeners.h"
#include "core/connection/requests/RequestDispatcher.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/RequestHandlerFactory.h"
#include "core/connection/requests/RequestProcessor.h"
#include "core/connection/sessions/ConnectionRoleRegistry.h"
#include "core/connection/sessions/MediaSessionStore.h"
#include "core/connection/sessions/SessionProvider.h"
#include "core/connection/sessions/SessionSettings.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "toolkit/KTEventBus.h"

void registerConnectionClasses(platform::di::Container& container) {
    using platform::di::Container;
    using platform::di::Scope;

    container.registerClasses<KTEventBus, RequestExecutor, RequestDispatcher, RequestProcessor,
                              RequestHandlerFactory, ConnectionRoleRegistry, ListenerArrayBuilder,
                              PushAggregator>();
    registerPushListenerClasses(container);

    container.registerClass<SessionSettings>(Scope::Shared);
    container.registerClass<ProtocolVersionReader>(Scope::Shared);
    // Passes in the container's reader; the builder's default constructor would make a separate
    // one.
    container.registerClass<ClientMessageBuilder>(Scope::Shared, [](Container& c) {
        return std::make_shared<ClientMessageBuilder>(c.object<ProtocolVersionReader>());
    });
    container.registerClass<UserSessionHolder>(Scope::Shared, [](Container& c) {
        return UserSessionHolder::create(c.object<KTEventBus>());
    });

    // Providers are made anew for every binding and every one-shot session. The
    // aggregator is looked up when the first client is made, not before: making it
    // makes the managers, which may need the stores themselves.
    auto providers = [](Container& c) {
        // A copy, so the lambdas below keep their own settings and need neither the container nor
        // its settings object later.
        const SessionSettings settings = *c.object<SessionSettings>();
        platform::di::Factory<PushAggregator> aggregator = c.factory<PushAggregator>();
        // Two levels of making: a store calls this outer lambda for a provider, and the provider
        // calls the inner one for a client. Both capture by value because they outlive this call.
        return [settings, aggregator] {
            return SessionProvider::create(settings, [settings, aggregator] {
                auto client = ProtobufClient::create({}, {}, settings.maximumFrameSize);
                // Done before the client is handed over, so that no push can arrive ahead of its
                // listener.
                aggregator()->addClient(client);
                return client;
            });
        };
    };
    // The lambda takes its own copy of providers, because it runs after registerConnectionClasses
    // has returned and a reference would dangle.
    container.registerClass<SessionStore>(Scope::Shared, [providers](Container& c) {
        return std::make_shared<SessionStore>(*c.object<SessionSettings>(), c.object<KTEventBus>(),
                                              c.object<UserSessionHolder>(), providers(c),
                                              c.object<ConnectionRoleRegistry>());
    });
    // Looks up the same bus and role registry types as the session store, but takes no user
    // session holder and gets its own provider maker from a second call of providers.
    container.registerClass<MediaSessionStore>(Scope::Shared, [providers](Container& c) {
        return std::make_shared<MediaSessionStore>(*c.object<SessionSettings>(),
                                                   c.object<KTEventBus>(), providers(c),
                                                   c.object<ConnectionRoleRegistry>());
    });
}
