/*
 * Keeps objects in memory by identifier, fills itself with one shared load on first demand and
 * passes changes on to its cache delegates. Reads and edits first go through findAll or
 * findAllObjects, which start loadAllObjects unless the cache is loaded or a load is running;
 * populateWithObjects then stores the result, and answerWaitingCallers or failWaitingCallers
 * informs those who waited. loadingLock_ guards the objects, the loaded flag, the running load and
 * its callers, while objectsDelegatesMutex_ guards the delegate list. Cache delegates are told
 * through the main queue, except in flush, which calls them directly.
 */
#include "toolkit/KTCacheConnector.h"

#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"
#include "toolkit/KTBusinessObject.h"
#include "toolkit/KTCachedList.h"
#include "toolkit/KTMainQueueDelivery.h"

namespace {

constexpr std::string_view kTag = "KTCacheConnector";

// Null for an object that is identifiable but not a business object; observe and stopObserving
// then leave it alone, as it has no update delegates.
std::shared_ptr<KTBusinessObject> asBusinessObject(const KTCacheConnector::Object& object) {
    return std::dynamic_pointer_cast<KTBusinessObject>(object);
}

std::string describeObject(const KTCacheConnector::Object& object) {
    if (auto business = asBusinessObject(object)) {
        return business->description();
    }
    return object ? describeIdentifier(object->identifier()) : std::string("(none)");
}

}  // namespace

std::optional<KTRequestIdentifier> KTCacheConnector::loadAllObjects(
    const std::weak_ptr<KTAsyncRequestDelegate>&) {
    // This class has no source of its own to load from, so a repository has to supply this method
    // before anything that calls findAll can work.
    throw KTNotImplementedException();
}

void KTCacheConnector::loadAll() {
    throw KTNotImplementedException();
}

std::string KTCacheConnector::description() const {
    return "<KTCacheConnector>";
}

void KTCacheConnector::startLoadLocked() {
    // The load gets the cache as a weak delegate, so a pending request does not keep it alive. The
    // cache must be owned by a shared_ptr, or the load has nobody to report to.
    loadingRequestIdentifier_ = loadAllObjects(weak_from_this());
}

void KTCacheConnector::findAll() {
    // Held while the load starts, so two threads cannot start two loads. A load that calls
    // populateWithObjects before it returns takes this lock again on the same thread, so it must
    // be a lock that allows this.
    std::lock_guard lock(loadingLock_);
    if (loaded_ || loadingRequestIdentifier_) {
        return;
    }
    startLoadLocked();
    if (!loadingRequestIdentifier_ && !loaded_) {
        platform::log::warning(
            kTag, "No loading request identifier returned by repository : " + description());
    }
}

// True means the caller is registered and will hear of the load later. False means there is
// nothing to wait for: either the cache can be read now or no load could be started.
bool KTCacheConnector::findAllObjects(const std::weak_ptr<KTAsyncRequestDelegate>& caller) {
    std::lock_guard lock(loadingLock_);
    if (loaded_) {
        return false;
    }
    if (loadingRequestIdentifier_) {
        // Joins the running load instead of starting another. The entry may not exist yet, when
        // findAll started the load without a caller, and is then created here.
        requestDelegates_[loadingRequestIdentifier_->requestId()].add(caller);
        return true;
    }
    std::optional<KTRequestIdentifier> load = loadAllObjects(weak_from_this());
    if (!load) {
        // A load that filled the cache at once has nothing to wait for.
        if (!loaded_) {
            platform::log::warning(
                kTag, "No loading request identifier returned by repository : " + description());
        }
        return false;
    }
    Callers callers;
    callers.add(caller);
    // The lock has been held since before the load started, so an answer arriving on another
    // thread cannot look for its callers until this one is filed.
    requestDelegates_[load->requestId()] = std::move(callers);
    loadingRequestIdentifier_ = std::move(load);
    return true;
}

std::optional<KTCacheConnector::Objects> KTCacheConnector::getAllObjects(
    const std::weak_ptr<KTAsyncRequestDelegate>& caller) {
    if (findAllObjects(caller)) {
        return std::nullopt;
    }
    std::lock_guard lock(loadingLock_);
    // The lock was released after findAllObjects, and its false also covers a load that could not
    // start, so the flag is read again.
    if (!loaded_) {
        return std::nullopt;  // no load could be started: logged above
    }
    return allObjectsLocked();
}

KTCacheConnector::Objects KTCacheConnector::getAllObjects() {
    // Does not wait for the load it may start: until that ends, the result holds just what is
    // cached so far, often nothing.
    findAll();
    std::lock_guard lock(loadingLock_);
    return allObjectsLocked();
}

KTCacheConnector::Objects KTCacheConnector::allObjectsLocked() const {
    Objects all;
    all.reserve(objects_.size());
    for (const auto& [identifier, object] : objects_) {
        all.push_back(object);
    }
    return all;
}

KTCacheConnector::Object KTCacheConnector::objectWithId(const KTIdentifierValue& identifier) {
    findAll();
    std::lock_guard lock(loadingLock_);
    // Null can mean an unknown identifier or a load that has not ended yet; the overload with a
    // caller lets that caller be told when it does.
    return objectLocked(identifier);
}

KTCacheConnector::Object KTCacheConnector::objectLocked(const KTIdentifierValue& identifier) const {
    auto it = objects_.find(identifier);
    return it == objects_.end() ? nullptr : it->second;
}

KTCacheConnector::Object KTCacheConnector::objectWithId(
    const KTIdentifierValue& identifier, const std::weak_ptr<KTAsyncRequestDelegate>& caller) {
    if (findAllObjects(caller)) {
        return nullptr;
    }
    std::lock_guard lock(loadingLock_);
    return objectLocked(identifier);
}

bool KTCacheConnector::storeLocked(const Object& object) {
    KTIdentifierValue identifier = object->identifier();
    if (std::holds_alternative<std::monostate>(identifier)) {
        platform::log::error(
            kTag,
            "Error, trying to insert a object with a nil key in repository : " + description());
        return false;
    }
    // The first object stored under an identifier stays: with A cached under 7, storing B under 7
    // returns false and leaves A. Replacing it is the work of updateObject.
    if (objects_.contains(identifier)) {
        platform::log::warning(kTag,
                               "BE CAREFULL - Identifier already exists - not adding new "
                               "object : " +
                                   describeObject(object));
        return false;
    }
    objects_.emplace(std::move(identifier), object);
    return true;
}

void KTCacheConnector::observe(const Object& object) {
    if (auto business = asBusinessObject(object)) {
        business->addDelegate(weak_from_this());
    }
}

void KTCacheConnector::stopObserving(const Object& object) {
    if (auto business = asBusinessObject(object)) {
        business->removeDelegate(this);
    }
}

void KTCacheConnector::populateWithObjects(const Objects& objects) {
    for (const Object& object : objects) {
        if (object) {
            observe(object);
        }
    }
    std::lock_guard lock(loadingLock_);
    for (const Object& object : objects) {
        if (object) {
            storeLocked(object);
        }
    }
    // Set even for an empty list, so a repository without objects is not loaded again at each
    // read. No cache delegate is told of a population.
    loaded_ = true;
}

KTCacheConnector::Object KTCacheConnector::addObject(const Object& object) {
    if (!object) {
        return nullptr;
    }
    findAll();
    // Observed even when refused below: what the delegates are told is the same.
    observe(object);
    // The caller should go on with the returned object: when the identifier is taken, that is the
    // instance already cached, while the delegates are told of the one passed in. An object
    // refused for lack of an identifier is returned itself, uncached.
    Object kept = object;
    {
        std::lock_guard lock(loadingLock_);
        if (!storeLocked(object)) {
            if (Object cached = objectLocked(object->identifier())) {
                kept = std::move(cached);
            }
        }
    }
    queueForEachDelegate(
        [object](KTCacheObjectDelegate& delegate, const std::shared_ptr<KTCacheConnector>& cache) {
            delegate.cacheConnectorDidAddNewObject(cache, object);
        });
    return kept;
}

void KTCacheConnector::addObjects(const Objects& objects) {
    findAll();
    for (const Object& object : objects) {
        addObject(object);
    }
    // Comes on top of the single notifications: three new objects give three
    // cacheConnectorDidAddNewObject calls and then one cacheConnectorDidAddNewObjects. A null
    // entry gets no single call but stays in the list passed here.
    queueForEachDelegate(
        [objects](KTCacheObjectDelegate& delegate, const std::shared_ptr<KTCacheConnector>& cache) {
            delegate.cacheConnectorDidAddNewObjects(cache, objects);
        });
}

void KTCacheConnector::addObjectsWithKey(const Objects& objects, const std::string& key) {
    findAll();
    {
        std::lock_guard lock(loadingLock_);
        // The whole list becomes one entry under the key and replaces what was there. Its members
        // are neither entered under their own identifiers nor observed, so objectWithId finds the
        // list by key, not the members through it.
        objects_.insert_or_assign(KTIdentifierValue(key),
                                  std::make_shared<KTCachedList>(key, objects));
    }
    queueForEachDelegate(
        [objects](KTCacheObjectDelegate& delegate, const std::shared_ptr<KTCacheConnector>& cache) {
            delegate.cacheConnectorDidAddNewObjects(cache, objects);
        });
}

bool KTCacheConnector::updateObject(const Object& object) {
    if (!object) {
        return false;
    }
    findAll();
    Object previous;
    {
        std::lock_guard lock(loadingLock_);
        auto it = objects_.find(object->identifier());
        if (it == objects_.end()) {
            return false;
        }
        previous = std::exchange(it->second, object);
    }
    // Compares instances, not contents. Putting back the same instance leaves its observation as
    // it is, but the delegates are still told of an update.
    if (previous != object) {
        stopObserving(previous);
        observe(object);
    }
    queueForEachDelegate(
        [object](KTCacheObjectDelegate& delegate, const std::shared_ptr<KTCacheConnector>& cache) {
            delegate.cacheConnectorDidUpdateObject(cache, object);
        });
    return true;
}

bool KTCacheConnector::deleteObject(const Object& object) {
    if (!object) {
        return false;
    }
    findAll();
    Object removed;
    {
        std::lock_guard lock(loadingLock_);
        auto it = objects_.find(object->identifier());
        if (it != objects_.end()) {
            removed = it->second;
            objects_.erase(it);
        }
    }
    if (removed) {
        stopObserving(removed);
        // The match is by identifier, so the cached instance and the one passed in may differ.
        // Both are released, since addObject observes an object even when it refuses to store it.
        stopObserving(object);
    }
    // Sent even when nothing was cached under the identifier; the return value alone tells the two
    // cases apart.
    queueForEachDelegate(
        [object](KTCacheObjectDelegate& delegate, const std::shared_ptr<KTCacheConnector>& cache) {
            delegate.cacheConnectorDidRemoveObject(cache, object);
        });
    return removed != nullptr;
}

void KTCacheConnector::deleteObjects(const Objects& objects) {
    findAll();
    for (const Object& object : objects) {
        deleteObject(object);
    }
    queueForEachDelegate(
        [objects](KTCacheObjectDelegate& delegate, const std::shared_ptr<KTCacheConnector>& cache) {
            delegate.cacheConnectorDidRemoveObjects(cache, objects);
        });
}

void KTCacheConnector::flush() {
    std::lock_guard lock(loadingLock_);
    // The callers are taken out before the request is cancelled, so a failure reported during
    // cancelRequest finds none of them and they are not told twice.
    std::map<std::int64_t, Callers> waiting = std::move(requestDelegates_);
    requestDelegates_.clear();
    if (loadingRequestIdentifier_) {
        loadingRequestIdentifier_->cancelRequest();
    }
    std::optional<KTRequestIdentifier> load = std::move(loadingRequestIdentifier_);
    // Moving from an optional leaves it engaged, so without the reset findAll would still see a
    // load running and start no new one.
    loadingRequestIdentifier_.reset();

    // Has to come before objects_ is cleared, because it walks that map to find the objects to
    // stop observing.
    removeDelegationForAllObjects();
    objects_.clear();
    std::vector<std::shared_ptr<KTCacheObjectDelegate>> delegates;
    {
        std::lock_guard delegatesLock(objectsDelegatesMutex_);
        delegates = objectsDelegates_.liveMembers();
    }
    // Called outside objectsDelegatesMutex_, so a delegate may add or remove itself here.
    // loadingLock_ is still held and objects_ is already empty.
    for (const auto& delegate : delegates) {
        delegate->cacheConnectorDidFlush(*this);
    }
    loaded_ = false;

    // Callers who asked for data are told that none is coming, rather than being
    // left waiting for good.
    if (load && !waiting.empty()) {
        std::shared_ptr<platform::MainQueue> queue = platform::MainQueue::main();
        platform::Error cancelled(KTCacheConnectorErrorDomain,
                                  KTCacheConnectorError::LoadCancelledByFlush,
                                  "The cache was emptied before its load ended");
        for (auto& [requestId, callers] : waiting) {
            KTRequestIdentifier identifier = *load;
            identifier.setRequestId(requestId);
            for (auto& caller : callers.snapshot()) {
                // Posted instead of called, so that this thread does not run the callers' code
                // while it holds loadingLock_. The job holds the caller weakly and skips one that
                // has gone.
                queue->post([caller, identifier, cancelled] {
                    if (auto delegate = caller.lock()) {
                        delegate->requestWithIdDidFailWithError(identifier, cancelled);
                    }
                });
            }
        }
    }
}

void KTCacheConnector::removeDelegationForAllObjects() {
    // flush calls this with loadingLock_ already held, so the same thread takes it twice.
    std::lock_guard lock(loadingLock_);
    for (const auto& [identifier, object] : objects_) {
        stopObserving(object);
    }
}

void KTCacheConnector::addObjectsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& delegate) {
    std::lock_guard lock(objectsDelegatesMutex_);
    objectsDelegates_.add(delegate);
}

void KTCacheConnector::removeObjectDelegate(const KTCacheObjectDelegate* delegate) {
    std::lock_guard lock(objectsDelegatesMutex_);
    objectsDelegates_.remove(delegate);
}

bool KTCacheConnector::isLoaded() const {
    std::lock_guard lock(loadingLock_);
    return loaded_;
}

std::optional<KTRequestIdentifier> KTCacheConnector::loadingRequestIdentifier() const {
    std::lock_guard lock(loadingLock_);
    return loadingRequestIdentifier_;
}

bool KTCacheConnector::isCurrentLoad(const KTRequestIdentifier& load) const {
    std::lock_guard lock(loadingLock_);
    // False for a load that flush has cancelled, so a handler can tell a late answer from that of
    // the current load.
    return loadingRequestIdentifier_ && *loadingRequestIdentifier_ == load;
}

// Does nothing by default: an override has to call populateWithObjects and answerWaitingCallers,
// or the cache stays unloaded and its callers go on waiting.
void KTCacheConnector::requestWithIdDidSucceedWithResult(const KTRequestIdentifier&,
                                                         const std::any&) {}

void KTCacheConnector::requestWithIdDidFailWithError(const KTRequestIdentifier&,
                                                     const platform::Error&) {}

KTCacheConnector::Callers KTCacheConnector::takeWaitingCallers(std::int64_t requestId) {
    std::lock_guard lock(loadingLock_);
    auto it = requestDelegates_.find(requestId);
    if (it == requestDelegates_.end()) {
        return {};
    }
    Callers callers = std::move(it->second);
    // Taking the callers also removes them, so a second answer for the same request finds none and
    // nobody is answered twice.
    requestDelegates_.erase(it);
    return callers;
}

void KTCacheConnector::answerWaitingCallers(const KTRequestIdentifier& load,
                                            const std::any& result) {
    // Run after populateWithObjects, so that callers find the data in the cache. They are called
    // without loadingLock_ held by this method and may read the cache at once.
    for (const auto& caller : takeWaitingCallers(load.requestId()).liveMembers()) {
        caller->requestWithIdDidSucceedWithResult(load, result);
    }
}

void KTCacheConnector::failWaitingCallers(const KTRequestIdentifier& load,
                                          const platform::Error& error) {
    {
        std::lock_guard lock(loadingLock_);
        // Cleared before the callers are told, so one that asks again starts a new load. The
        // comparison keeps the late failure of an older load from ending a newer one.
        if (loadingRequestIdentifier_ && *loadingRequestIdentifier_ == load) {
            loadingRequestIdentifier_.reset();
        }
    }
    for (const auto& caller : takeWaitingCallers(load.requestId()).liveMembers()) {
        caller->requestWithIdDidFailWithError(load, error);
    }
}

void KTCacheConnector::objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& object,
                                                const std::string&, const std::any&) {
    Object changed = object;
    // The property name and old value are dropped: single changes and committed batches both reach
    // cache delegates as one cacheConnectorDidUpdateObject.
    queueForEachDelegate(
        [changed](KTCacheObjectDelegate& delegate, const std::shared_ptr<KTCacheConnector>& cache) {
            delegate.cacheConnectorDidUpdateObject(cache, changed);
        });
}

void KTCacheConnector::objectHadMultiplePropertiesUpdated(
    const std::shared_ptr<KTBusinessObject>& object) {
    objectHadPropertyUpdated(object, {}, {});
}

void KTCacheConnector::queueForEachDelegate(const Notification& notification) {
    std::vector<std::weak_ptr<KTCacheObjectDelegate>> targets;
    {
        std::lock_guard lock(objectsDelegatesMutex_);
        // Works on a copy, so delegates added or removed after this point do not affect this
        // notification, and the mutex is free before any delegate is called.
        targets = objectsDelegates_.snapshot();
    }
    queueForEachDelegateOnMainQueue(std::move(targets), weak_from_this().lock(), notification);
}
