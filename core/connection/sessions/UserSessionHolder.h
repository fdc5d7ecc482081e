#pragma once

#include "toolkit/KTEventBus.h"
#include "toolkit/KTEventBusDelegate.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The state of the logged-in user. Written by the connection controller and by
// the bus (the user id follows log-ins and closes of the main connection), read
// from every thread; each field is guarded.
class UserSessionHolder : public KTEventBusDelegate,
                          public std::enable_shared_from_this<UserSessionHolder> {
  public:
    // Follows AuthenticatedMonitorEvent and ConnectionClosedMonitorEvent on `bus`
    // (none: follows nothing).
    static std::shared_ptr<UserSessionHolder> create(std::shared_ptr<KTEventBus> bus);
    ~UserSessionHolder() override;

    bool isFirstLogin() const;
    void setIsFirstLogin(bool isFirstLogin);
    std::int32_t authenticationType() const;
    void setAuthenticationType(std::int32_t authenticationType);
    std::optional<KTGUID> sessionToken() const;
    void setSessionToken(std::optional<KTGUID> sessionToken);
    std::string login() const;
    void setLogin(std::string login);
    std::optional<KTGUID> userId() const;
    void setUserId(std::optional<KTGUID> userId);

    // A user id is held.
    bool isConnected() const;
    // The user id when held, else a random id made once per run.
    KTGUID demoUserId() const;
    bool isConnectedWithOmbrel() const;

    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

  private:
    explicit UserSessionHolder(std::shared_ptr<KTEventBus> bus);

    const std::shared_ptr<KTEventBus> bus_;
    const KTGUID randomDemoUserId_;
    mutable std::mutex mutex_;  // guards the members below
    bool isFirstLogin_ = false;
    std::int32_t authenticationType_ = 0;
    std::optional<KTGUID> sessionToken_;
    std::string login_;
    std::optional<KTGUID> userId_;
};
