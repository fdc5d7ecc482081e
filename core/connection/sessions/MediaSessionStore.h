#pragma once

#include "core/connection/sessions/ConnectionRoleRegistry.h"
#include "core/connection/sessions/Session.h"
#include "core/connection/sessions/SessionProvider.h"
#include "core/connection/sessions/SessionSettings.h"
#include "platform/error/Error.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

// Opening a session for a conference that was never registered: a programming error.
class NoMediaSessionError : public std::logic_error {
  public:
    explicit NoMediaSessionError(std::string conferenceId)
        : std::logic_error("No media session openened for id"),
          conferenceId_(std::move(conferenceId)) {}
    const std::string& conferenceId() const { return conferenceId_; }

  private:
    std::string conferenceId_;
};

// One connection per joined conference, to that conference's manager, keyed by
// the conference GUID's string form. `connectionRoles`, when given, holds each of
// them as that conference's connection while it is up; the one-shot sessions are
// recorded nowhere.
class MediaSessionStore {
  public:
    using ProviderFactory = std::function<std::shared_ptr<SessionProvider>()>;

    MediaSessionStore(SessionSettings settings, std::shared_ptr<KTEventBus> eventBus,
                      ProviderFactory providerFactory = {},
                      std::shared_ptr<ConnectionRoleRegistry> connectionRoles = {});
    MediaSessionStore(const MediaSessionStore&) = delete;
    MediaSessionStore& operator=(const MediaSessionStore&) = delete;

    // Connects the conference's connection once per conference: a registration
    // already there (connected, connecting or failed) makes this do nothing. The
    // host and port come from the server and are checked first; an unusable one
    // fails with "Connection" InvalidEndPoint and registers nothing.
    void registerMediaSession(const std::string& host, std::int64_t port,
                              const std::string& conferenceId, platform::Error* error);
    // A session on the conference's connection; none while it is not up. Throws
    // NoMediaSessionError when nothing is registered for the conference.
    std::unique_ptr<Session> openMediaSession(const KTGUID& conferenceId);
    // Closes and forgets the conference's connection.
    void endMediaSession(const KTGUID& conferenceId);
    // Whether a connection is registered for the conference (up or not), so that a
    // caller can keep from opening one that is not.
    bool isMediaSessionRegistered(const KTGUID& conferenceId) const;
    // A one-shot session to a conference manager, registered nowhere.
    std::unique_ptr<Session> openAnonymousMediaSession(const std::string& host, std::int64_t port,
                                                       platform::Error* error);

  private:
    std::shared_ptr<SessionProvider> registered(const std::string& conferenceId) const;

    const SessionSettings settings_;
    const std::shared_ptr<KTEventBus> eventBus_;
    const ProviderFactory providerFactory_;
    const std::shared_ptr<ConnectionRoleRegistry> connectionRoles_;
    mutable std::mutex mutex_;  // guards mediaSessions_
    std::map<std::string, std::shared_ptr<SessionProvider>> mediaSessions_;
};
