/*
 * Keeps a map from conference key to session provider and opens sessions through it. Registration
 * reserves the map entry first and connects afterwards without the lock, so a slow connect doesn't
 * block other conferences. Because of that gap, registering and ending both compare provider
 * pointers before they act on an entry. Anonymous sessions use a new provider that never enters
 * the map.
 */
#include "core/connection/sessions/MediaSessionStore.h"

#include "core/connection/framing/EndPointCheck.h"
#include "core/connection/sessions/MediaClientLifecycleDelegate.h"

MediaSessionStore::MediaSessionStore(SessionSettings settings, std::shared_ptr<KTEventBus> eventBus,
                                     ProviderFactory providerFactory,
                                     std::shared_ptr<ConnectionRoleRegistry> connectionRoles)
    : settings_(std::move(settings)),
      eventBus_(std::move(eventBus)),
      providerFactory_(providerFactory ? std::move(providerFactory)
                                       : ProviderFactory([settings = settings_] {
                                             // The lambda holds its own copy of the settings. It
                                             // is made from settings_, which is declared before
                                             // providerFactory_ and so is already initialized.
                                             return SessionProvider::create(settings);
                                         })),
      connectionRoles_(std::move(connectionRoles)) {}

void MediaSessionStore::registerMediaSession(const std::string& host, std::int64_t port,
                                             const std::string& conferenceId,
                                             platform::Error* error) {
    // Comes before the lock and the casts below, so a rejected host or port leaves no entry and
    // the 64-bit port is narrowed only once accepted.
    if (!EndPointCheck::isUsable(host, port, error)) {
        return;
    }
    std::shared_ptr<SessionProvider> provider;
    {
        // Reserved under the lock: a second join of the conference finds it.
        std::lock_guard lock(mutex_);
        if (mediaSessions_.contains(conferenceId)) {
            return;
        }
        provider = providerFactory_();
        mediaSessions_.emplace(conferenceId, provider);
    }
    auto lifecycle =
        std::make_shared<MediaClientLifecycleDelegate>(conferenceId, eventBus_, connectionRoles_);
    platform::Error failure;
    provider->setEndPoint(KTIPEndPoint(host, static_cast<std::int32_t>(port)), lifecycle, &failure);
    if (failure.isSet()) {
        // Removes the role that may have been recorded before the connect failed. The map entry
        // stays, so a new attempt for this conference needs endMediaSession first.
        lifecycle->connectionFailed();
        platform::setError(error, std::move(failure));
    }
    // A leave that came during the connect has forgotten the provider: close it now.
    if (registered(conferenceId) != provider) {
        provider->end();
    }
}

// Returns a shared pointer, so the provider stays alive for the caller even if another thread
// erases the entry right after the lock is released.
std::shared_ptr<SessionProvider> MediaSessionStore::registered(
    const std::string& conferenceId) const {
    std::lock_guard lock(mutex_);
    auto it = mediaSessions_.find(conferenceId);
    return it == mediaSessions_.end() ? nullptr : it->second;
}

std::unique_ptr<Session> MediaSessionStore::openMediaSession(const KTGUID& conferenceId) {
    // Entries are found by exact text, so the id given to registerMediaSession has to be spelled
    // just as KTGUID::string() writes it.
    const std::string key = conferenceId.string();
    auto provider = registered(key);
    if (!provider) {
        throw NoMediaSessionError(key);
    }
    return provider->createSession();
}

void MediaSessionStore::endMediaSession(const KTGUID& conferenceId) {
    const std::string key = conferenceId.string();
    auto provider = registered(key);
    if (!provider) {
        return;
    }
    // Closed outside the lock and before the entry goes, so until the close is done a new
    // registration of this conference still finds the entry and does nothing.
    provider->end();
    std::lock_guard lock(mutex_);
    // Looked up again because the lock was free during the close: another thread may have ended
    // this conference and registered a new provider, whose entry must stay.
    if (auto it = mediaSessions_.find(key); it != mediaSessions_.end() && it->second == provider) {
        mediaSessions_.erase(it);
    }
}

bool MediaSessionStore::isMediaSessionRegistered(const KTGUID& conferenceId) const {
    return registered(conferenceId.string()) != nullptr;
}

std::unique_ptr<Session> MediaSessionStore::openAnonymousMediaSession(const std::string& host,
                                                                      std::int64_t port,
                                                                      platform::Error* error) {
    if (!EndPointCheck::isUsable(host, port, error)) {
        return nullptr;
    }
    return providerFactory_()->createAnonymousSession(
        KTIPEndPoint(host, static_cast<std::int32_t>(port)), error);
}
