#pragma once

#include "core/managers/BaseManager.h"
#include "toolkit/KTCacheConnector.h"

#include <memory>
#include <string>
#include <vector>

// A manager whose repositories hold the logged-in user's data: it empties them
// when the main connection closes, so that the next use after the next log-in
// loads them again.
class FlushingManager : public BaseManager {
  public:
    std::vector<std::string> followedEventTypes() const override;
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

  protected:
    virtual std::vector<std::shared_ptr<KTCacheConnector>> flushedRepositories() const = 0;
};
