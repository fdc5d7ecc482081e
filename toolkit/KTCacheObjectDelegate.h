#pragma once

#include "toolkit/KTIdentifying.h"

#include <memory>
#include <vector>

class KTCacheConnector;

// Told of the changes of a cache, on the main thread, except for the flush, which is
// told at once on the flushing thread. Each call a delegate leaves out does nothing.
class KTCacheObjectDelegate {
  public:
    using Object = std::shared_ptr<KTIdentifying>;
    using Objects = std::vector<Object>;

    virtual ~KTCacheObjectDelegate() = default;
    virtual void cacheConnectorDidAddNewObject(const std::shared_ptr<KTCacheConnector>&,
                                               const Object&) {}
    virtual void cacheConnectorDidAddNewObjects(const std::shared_ptr<KTCacheConnector>&,
                                                const Objects&) {}
    virtual void cacheConnectorDidRemoveObject(const std::shared_ptr<KTCacheConnector>&,
                                               const Object&) {}
    virtual void cacheConnectorDidRemoveObjects(const std::shared_ptr<KTCacheConnector>&,
                                                const Objects&) {}
    virtual void cacheConnectorDidUpdateObject(const std::shared_ptr<KTCacheConnector>&,
                                               const Object&) {}
    virtual void cacheConnectorDidFlush(KTCacheConnector&) {}
};
