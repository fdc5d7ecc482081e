/*
 * Binds an entity name to a connector, so that callers create and query objects without naming the
 * entity each time. Both are read afresh at every operation, so a setter changes what the next
 * call works on. No lock is taken here, so a setter must not run while another thread uses the
 * same service.
 */
#pragma once

#include "toolkit/KTBaseService.h"
#include "toolkit/KTCoreDataConnector.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A service over one entity of a KTCoreDataConnector store. The connector is held
// weakly: once it is gone every operation gives none and creates nothing.
class KTEntityService : public KTBaseService {
  public:
    using Objects = std::vector<std::shared_ptr<KTManagedObject>>;

    KTEntityService(std::string entityName, std::weak_ptr<KTCoreDataConnector> connector)
        : entityName_(std::move(entityName)), coreDataConnector_(std::move(connector)) {}

    const std::string& entityName() const { return entityName_; }
    void setEntityName(std::string name) { entityName_ = std::move(name); }
    // Null once the connector is gone; keeping the result keeps the connector alive.
    std::shared_ptr<KTCoreDataConnector> coreDataConnector() const {
        return coreDataConnector_.lock();
    }
    void setCoreDataConnector(std::weak_ptr<KTCoreDataConnector> connector) {
        coreDataConnector_ = std::move(connector);
    }

    std::shared_ptr<KTManagedObject> createObject();
    std::shared_ptr<KTManagedObject> createObjectWithData(
        const std::map<std::string, KTAttributeValue>& data);
    std::optional<Objects> selectAll();
    std::optional<Objects> selectWithPredicate(const KTPredicate& predicate);
    std::optional<Objects> selectWithSortDescriptor(const KTSortDescriptor& sort);
    std::optional<Objects> selectWithPredicateAndSortDescriptor(const KTPredicate& predicate,
                                                                const KTSortDescriptor& sort);

  private:
    std::string entityName_;
    std::weak_ptr<KTCoreDataConnector> coreDataConnector_;
};
