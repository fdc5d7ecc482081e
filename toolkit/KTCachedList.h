#pragma once

#include "toolkit/KTIdentifying.h"

#include <memory>
#include <string>
#include <vector>

// A whole list kept in a cache as one value under a fixed key
// (KTCacheConnector::addObjectsWithKey), e.g. the ended activities.
class KTCachedList final : public KTIdentifying {
  public:
    KTCachedList(std::string key, std::vector<std::shared_ptr<KTIdentifying>> items)
        : key_(std::move(key)), items_(std::move(items)) {}

    KTIdentifierValue identifier() override { return key_; }
    const std::vector<std::shared_ptr<KTIdentifying>>& items() const { return items_; }

  private:
    std::string key_;
    std::vector<std::shared_ptr<KTIdentifying>> items_;
};
