#pragma once

#include "core/repositories/BadgeRepository.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTCacheObjectDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Badge;

// What screens call to read the unread counters and follow their changes. Made
// anew per look-up; it sends no request of its own, so it is no messaging service.
class BadgeService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    static void declareInjections(platform::di::Injections<BadgeService>& in) {
        in.property("badgeRepository", &BadgeService::badgeRepository);
    }

    // Every held badge when the repository is loaded; otherwise none, and
    // `delegate` later hears the BadgesLoadedResult.
    std::optional<std::vector<std::shared_ptr<Badge>>> loadBadgesWithDelegate(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The held badge of that type; none while the load is under way (`delegate`
    // then hears the result) or when the server returned no such counter.
    std::shared_ptr<Badge> loadBadgeFromType(std::int32_t type,
                                             const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    // The observer hears of changed badges and of the flush.
    void registerBadgeDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer);
    void unregisterBadgeDelegate(const KTCacheObjectDelegate* observer);

    std::shared_ptr<BadgeRepository> badgeRepository;
};
