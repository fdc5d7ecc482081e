#pragma once

#include "core/services/MessagingService.h"
#include "platform/di/Container.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Sharing on a social network, as the import screen offers it.
class SocialNetworkService : public MessagingService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    // `externalNetwork` is the protocol's network number (2: Facebook).
    void shareOnExternalNetwork(std::int32_t externalNetwork,
                                std::weak_ptr<KTAsyncRequestDelegate> delegate);
};

// The social network types' texts on the wire: 0 "FB", 1 "AD", none for the others.
struct SocialNetworkExtensions {
    static std::optional<std::string> toProtocolString(std::int32_t socialNetworkType);
    // Only type 1 counts as connected.
    static bool socialNetworkIsConnected(std::int32_t socialNetworkType) {
        return socialNetworkType == 1;
    }
};
