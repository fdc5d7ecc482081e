#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/model/ShortProfile.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/di/Object.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One page of a member search by name. Pages count from 0; `currentPage` is the
// page the next request asks for.
class PaginatedSearch : public platform::di::Object,
                        public std::enable_shared_from_this<PaginatedSearch> {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static constexpr std::int32_t kPageSize = 5;

    static void declareInjections(platform::di::Injections<PaginatedSearch>& in) {
        in.property("executor", &PaginatedSearch::executor);
    }

    // Asks for the page after this one; the delegate gets a new SearchContactsResult.
    void getNextResults(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    std::int32_t totalCount = 0;
    std::int32_t pageSize = kPageSize;
    std::vector<std::shared_ptr<ShortProfile>> profiles;
    std::string fullName;
    std::int32_t currentPage = 0;
    std::shared_ptr<RequestExecutor> executor;
};
