#pragma once

#include "platform/di/Container.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBaseConnector.h"
#include "toolkit/KTBusinessObjectUpdateDelegate.h"
#include "toolkit/KTCacheObjectDelegate.h"
#include "toolkit/KTDelegateArray.h"
#include "toolkit/KTErrors.h"
#include "toolkit/KTIdentifying.h"
#include "toolkit/KTRequestIdentifier.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A method that a subclass must override was called on the base.
class KTNotImplementedException : public std::logic_error {
  public:
    KTNotImplementedException() : std::logic_error("method must be overrided") {}
    explicit KTNotImplementedException(const std::string& reason) : std::logic_error(reason) {}
    static constexpr const char* name() { return "NotImplementedException"; }
};

// The in-memory cache of objects keyed by identifier under every repository. Its
// content is loaded lazily: the first use asks the subclass to load everything
// (loadAllObjects, usually one request to the server); callers that need the data
// before the load has ended are answered when it ends; once loaded the cache
// answers at once. It observes the business objects it holds and tells its cache
// delegates, on the main thread, of additions, removals and changes.
//
// States: not loaded, loading (a load request identifier is set), loaded. A failed
// load returns to not loaded, so the next use tries again; flush returns any state
// to not loaded and answers the callers still waiting with LoadCancelledByFlush (KTErrors.h).
//
// Always owned by std::shared_ptr: queued notifications keep the cache alive.
class KTCacheConnector : public KTBaseConnector,
                         public KTAsyncRequestDelegate,
                         public KTBusinessObjectUpdateDelegate,
                         public std::enable_shared_from_this<KTCacheConnector> {
  public:
    using Object = std::shared_ptr<KTIdentifying>;
    using Objects = std::vector<Object>;

    // One shared instance of each repository.
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    KTCacheConnector() = default;
    ~KTCacheConnector() override = default;

    // Starts loading every object, answering `delegate` (the cache itself) when
    // done, and returns the load's identifier; none when the subclass filled the
    // cache at once with populateWithObjects. The base throws.
    virtual std::optional<KTRequestIdentifier> loadAllObjects(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    virtual void loadAll();

    // Makes sure a load has been started.
    void findAll();
    // Starts the load if needed and queues `caller` for its result; false when
    // there is nothing to wait for: the cache is loaded, also when its load filled
    // it at once (a repository with nothing to load), and the caller reads it now.
    bool findAllObjects(const std::weak_ptr<KTAsyncRequestDelegate>& caller);
    // All objects when loaded, also when this very call's load filled the cache at
    // once; otherwise none, and `caller` is answered when the load ends.
    std::optional<Objects> getAllObjects(const std::weak_ptr<KTAsyncRequestDelegate>& caller);
    // All cached values, in no particular order (a keyed list is one element).
    Objects getAllObjects();
    Object objectWithId(const KTIdentifierValue& identifier);
    // The object when loaded (none when absent), as getAllObjects(caller) decides;
    // otherwise none, and `caller` is answered when the load ends.
    Object objectWithId(const KTIdentifierValue& identifier,
                        const std::weak_ptr<KTAsyncRequestDelegate>& caller);

    // Fills the cache and marks it loaded, telling no delegate.
    void populateWithObjects(const Objects& objects);

    // Stores the object under its identifier unless one is already there (then the
    // cached one stays); the delegates are told of the addition in either case.
    // Returns the object the cache holds under that identifier, which is what a
    // caller should keep: a push may have cached its own copy first, and later
    // changes reach only the cached one.
    Object addObject(const Object& object);
    void addObjects(const Objects& objects);
    // Stores a whole list under `key`, replacing what was there.
    void addObjectsWithKey(const Objects& objects, const std::string& key);
    // Replaces the cached object of the same identifier and tells the delegates of
    // the update; false, and nothing done, when there is none.
    bool updateObject(const Object& object);
    // Removes the object of the same identifier; true when there was one. The
    // delegates are told in either case.
    bool deleteObject(const Object& object);
    void deleteObjects(const Objects& objects);

    // Empties the cache and returns it to not loaded. The callers still waiting are
    // answered with a LoadCancelledByFlush error on the main queue, and the load's
    // token is fired; cacheConnectorDidFlush reaches the delegates at once.
    void flush();
    // Stops observing every cached business object.
    void removeDelegationForAllObjects();

    void addObjectsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& delegate);
    void removeObjectDelegate(const KTCacheObjectDelegate* delegate);

    bool isLoaded() const;
    std::optional<KTRequestIdentifier> loadingRequestIdentifier() const;

    // The load's answer: the base does nothing; repositories populate the cache and
    // then answer the waiting callers with answerWaitingCallers / failWaitingCallers.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;

    // Changes of cached objects reach the cache delegates as cacheConnectorDidUpdateObject.
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& object,
                                  const std::string& propertyName,
                                  const std::any& oldValue) override;
    void objectHadMultiplePropertiesUpdated(
        const std::shared_ptr<KTBusinessObject>& object) override;

    virtual std::string description() const;

  protected:
    // Answers, on this thread, every caller waiting for `load` and forgets them.
    void answerWaitingCallers(const KTRequestIdentifier& load, const std::any& result);
    // Fails every caller waiting for `load`, forgets them and, when `load` is the
    // current load, returns to not loaded so that the next use tries again.
    void failWaitingCallers(const KTRequestIdentifier& load, const platform::Error& error);
    // Whether `load` is the load in progress (a load from before a flush is not).
    bool isCurrentLoad(const KTRequestIdentifier& load) const;

  private:
    using Callers = KTDelegateArray<KTAsyncRequestDelegate>;
    using Notification =
        std::function<void(KTCacheObjectDelegate&, const std::shared_ptr<KTCacheConnector>&)>;

    void startLoadLocked();
    Objects allObjectsLocked() const;
    Object objectLocked(const KTIdentifierValue& identifier) const;
    bool storeLocked(const Object& object);
    void observe(const Object& object);
    void stopObserving(const Object& object);
    void queueForEachDelegate(const Notification& notification);
    Callers takeWaitingCallers(std::int64_t requestId);

    mutable std::recursive_mutex loadingLock_;
    std::map<KTIdentifierValue, Object> objects_;
    bool loaded_ = false;
    std::map<std::int64_t, Callers> requestDelegates_;
    std::optional<KTRequestIdentifier> loadingRequestIdentifier_;

    mutable std::mutex objectsDelegatesMutex_;
    KTDelegateArray<KTCacheObjectDelegate> objectsDelegates_;
};
