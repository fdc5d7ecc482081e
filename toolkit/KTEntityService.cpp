/*
 * Forwards each create and select to the connector under the stored entity name. The weak
 * reference is first locked into a local shared pointer, so the connector cannot be destroyed in
 * the middle of a call. When the lock fails, creations return null and selections return nullopt,
 * which a caller can tell from an empty list.
 */
#include "toolkit/KTEntityService.h"

std::shared_ptr<KTManagedObject> KTEntityService::createObject() {
    auto connector = coreDataConnector_.lock();
    return connector ? connector->createObjectWithEntity(entityName_) : nullptr;
}

std::shared_ptr<KTManagedObject> KTEntityService::createObjectWithData(
    const std::map<std::string, KTAttributeValue>& data) {
    auto connector = coreDataConnector_.lock();
    return connector ? connector->createObjectWithEntity(entityName_, data) : nullptr;
}

std::optional<KTEntityService::Objects> KTEntityService::selectAll() {
    auto connector = coreDataConnector_.lock();
    if (!connector) {
        return std::nullopt;
    }
    return connector->selectEntity(entityName_);
}

std::optional<KTEntityService::Objects> KTEntityService::selectWithPredicate(
    const KTPredicate& predicate) {
    auto connector = coreDataConnector_.lock();
    if (!connector) {
        return std::nullopt;
    }
    return connector->selectEntity(entityName_, predicate, std::nullopt);
}

std::optional<KTEntityService::Objects> KTEntityService::selectWithSortDescriptor(
    const KTSortDescriptor& sort) {
    auto connector = coreDataConnector_.lock();
    if (!connector) {
        return std::nullopt;
    }
    // The empty braces fill the predicate's place with a default-made value, so the caller chooses
    // the order alone.
    return connector->selectEntity(entityName_, {}, sort);
}

std::optional<KTEntityService::Objects> KTEntityService::selectWithPredicateAndSortDescriptor(
    const KTPredicate& predicate, const KTSortDescriptor& sort) {
    auto connector = coreDataConnector_.lock();
    if (!connector) {
        return std::nullopt;
    }
    return connector->selectEntity(entityName_, predicate, sort);
}
