/*
 * Checks KTCacheConnector, the base of the repositories: a cache of objects by identifier that
 * loads itself on first use. A lookup in an unloaded cache starts one load and makes callers with
 * a delegate wait for its end, its failure or a flush. Additions, removals and updates are
 * announced later through the main queue, whereas a flush is announced before it returns. The
 * tests finish loads by hand through TestRepository, and Caller and Observer record the answers
 * and announcements.
 */
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "toolkit/KTBusinessObject.h"
#include "toolkit/KTCacheConnector.h"
#include "toolkit/KTCachedList.h"
#include "toolkit/KTPropertiesFileConnector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A cacheable business object with one observed property. Its identifier is a string, which
// Observer relies on when it records events.
class Item : public KTBusinessObject {
  public:
    // The name goes straight into the field, so building an item reports no change.
    explicit Item(std::string id, std::string name = {}) : name_(std::move(name)) {
        setIdentifier(std::move(id));
    }
    static const KTClassInfo& classInfo() {
        static const KTClassInfo info("Item", &KTBusinessObject::classInfo(), {"name"});
        return info;
    }
    // Supplies the class name for the description, as in "<Item: a>" in the expected log line.
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }
    void setName(std::string name) { setProperty("name", name_, std::move(name)); }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
};

// An object that is no business object and has no identifier.
class Anonymous : public KTIdentifying {
  public:
    // A default-made identifier, which the cache treats as a missing key.
    KTIdentifierValue identifier() override { return {}; }
};

// A repository whose load the test completes or fails by hand.
class TestRepository : public KTCacheConnector {
  public:
    std::optional<KTRequestIdentifier> loadAllObjects(
        const std::weak_ptr<KTAsyncRequestDelegate>&) override {
        // Returning an identifier tells the base that a load is now running and that callers must
        // wait. The delegate is not used here: the base keeps the waiting callers and answers
        // them.
        ++loads;
        lastLoad = KTRequestIdentifier::identifierWithType("LoadItems");
        return lastLoad;
    }
    void completeLoad(const Objects& objects) {
        KTRequestIdentifier load = *lastLoad;
        // Filled before the callers are answered, so that one that reads the cache in its callback
        // finds the objects.
        populateWithObjects(objects);
        // Wrapped as a std::string because Caller casts the result to exactly that type; a bare
        // literal would be held as a const char*.
        answerWaitingCallers(load, std::any(std::string("loaded")));
    }
    void failLoad() {
        // Ends the load without filling the cache, which therefore stays unloaded.
        failWaitingCallers(*lastLoad, platform::Error("RequestErrorDomain", 128, "no network"));
    }
    std::string description() const override { return "<TestRepository>"; }

    int loads = 0;
    std::optional<KTRequestIdentifier> lastLoad;
};

// A repository with nothing to load, filled at once.
class LocalRepository : public KTCacheConnector {
  public:
    std::optional<KTRequestIdentifier> loadAllObjects(
        const std::weak_ptr<KTAsyncRequestDelegate>&) override {
        // The cache is loaded by the time this returns, and the empty result says that there is no
        // load to wait for.
        populateWithObjects({});
        return std::nullopt;
    }
};

// Records the answers to a waiting request. The lists run in pairs: results[i] belongs to
// succeeded[i], and errors[i] to failed[i].
class Caller : public KTAsyncRequestDelegate {
  public:
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& id,
                                           const std::any& result) override {
        succeeded.push_back(id);
        results.push_back(std::any_cast<std::string>(result));
    }
    void requestWithIdDidFailWithError(const KTRequestIdentifier& id,
                                       const platform::Error& error) override {
        failed.push_back(id);
        errors.push_back(error);
    }
    std::vector<KTRequestIdentifier> succeeded;
    std::vector<std::string> results;
    std::vector<KTRequestIdentifier> failed;
    std::vector<platform::Error> errors;
};

// One announcement: its kind, the identifiers of its objects in the order given (none for a flush)
// and whether it came on the main thread.
struct Event {
    std::string kind;
    std::vector<std::string> ids;
    bool onMainThread;
};

// Listens to the cache and, where a test attaches it, to an object too. Separate kinds, "update"
// and "objectChanged", tell the two sources apart in one list.
class Observer : public KTCacheObjectDelegate, public KTBusinessObjectUpdateDelegate {
  public:
    explicit Observer(platform::MainQueue& queue) : queue_(queue) {}
    void cacheConnectorDidAddNewObject(const std::shared_ptr<KTCacheConnector>&,
                                       const Object& object) override {
        record("add", {object});
    }
    void cacheConnectorDidAddNewObjects(const std::shared_ptr<KTCacheConnector>&,
                                        const Objects& objects) override {
        record("addMany", objects);
    }
    void cacheConnectorDidRemoveObject(const std::shared_ptr<KTCacheConnector>&,
                                       const Object& object) override {
        record("remove", {object});
    }
    void cacheConnectorDidRemoveObjects(const std::shared_ptr<KTCacheConnector>&,
                                        const Objects& objects) override {
        record("removeMany", objects);
    }
    void cacheConnectorDidUpdateObject(const std::shared_ptr<KTCacheConnector>&,
                                       const Object& object) override {
        record("update", {object});
    }
    void cacheConnectorDidFlush(KTCacheConnector&) override { record("flush", {}); }
    // As the object's own delegate, to see the order against the cache's report.
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& object,
                                  const std::string&, const std::any&) override {
        record("objectChanged", {object});
    }

    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const Event& e : events) {
            out.push_back(e.kind);
        }
        return out;
    }
    std::vector<Event> events;

  private:
    void record(std::string kind, const Objects& objects) {
        // The thread is noted while the callback runs, since it cannot be told afterwards.
        Event event{std::move(kind), {}, queue_.isMainThread()};
        for (const auto& object : objects) {
            // Throws for an identifier that is not a string, so observed tests use objects with
            // string identifiers.
            event.ids.push_back(std::get<std::string>(object->identifier()));
        }
        events.push_back(std::move(event));
    }
    platform::MainQueue& queue_;
};

class CacheConnectorTest : public ::testing::Test {
  protected:
    // The observer is attached before anything is cached, so a test can show that filling the
    // cache announces nothing.
    void SetUp() override {
        platform::log::setDefaultSinksEnabled(false);
        cache_->addObjectsDelegate(observer_);
    }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
    void drain() { main_.queue().drain(); }
    static std::shared_ptr<Item> item(std::string id, std::string name = {}) {
        return std::make_shared<Item>(std::move(id), std::move(name));
    }

    // Must come before the observer, which takes a reference to its queue while the members are
    // initialised.
    platform::ScopedMainQueue main_;
    std::shared_ptr<TestRepository> cache_ = std::make_shared<TestRepository>();
    std::shared_ptr<Observer> observer_ = std::make_shared<Observer>(main_.queue());
};

TEST_F(CacheConnectorTest, FirstUseStartsOneLoad) {
    // The null answer has a side effect: it starts the load. The next two calls find it under way,
    // so the count stays at 1.
    EXPECT_EQ(cache_->objectWithId(std::string("a")), nullptr);
    EXPECT_EQ(cache_->objectWithId(std::string("a")), nullptr);
    cache_->getAllObjects();
    EXPECT_EQ(cache_->loads, 1);
    EXPECT_EQ(cache_->loadingRequestIdentifier(), cache_->lastLoad);
    EXPECT_FALSE(cache_->isLoaded());
}

TEST_F(CacheConnectorTest, CallersWaitingForTheLoadAreAnsweredWhenItEnds) {
    // The braces make a std::initializer_list that lives as long as `callers` and keeps the three
    // callers alive.
    auto callers = {std::make_shared<Caller>(), std::make_shared<Caller>(),
                    std::make_shared<Caller>()};
    for (const auto& caller : callers) {
        // No value means "wait for the load"; a loaded but empty cache would give an empty list
        // instead.
        EXPECT_FALSE(cache_->getAllObjects(caller).has_value());
    }
    auto late = std::make_shared<Caller>();
    // A request for one object joins the load that the list requests began.
    EXPECT_EQ(cache_->objectWithId(std::string("b"), late), nullptr);
    EXPECT_EQ(cache_->loads, 1);

    cache_->completeLoad({item("a"), item("b")});
    for (const auto& caller : callers) {
        ASSERT_EQ(caller->succeeded.size(), 1u);
        EXPECT_EQ(caller->succeeded[0], *cache_->lastLoad);
        EXPECT_EQ(caller->results[0], "loaded");
    }
    EXPECT_EQ(late->succeeded.size(), 1u);

    auto afterwards = std::make_shared<Caller>();
    std::optional<KTCacheConnector::Objects> all = cache_->getAllObjects(afterwards);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 2u);
    EXPECT_NE(cache_->objectWithId(std::string("b"), afterwards), nullptr);
    // Once the cache is loaded, the return value is the whole answer and the delegate is not
    // called.
    EXPECT_TRUE(afterwards->succeeded.empty());
}

TEST_F(CacheConnectorTest, FailedLoadFailsTheCallersAndIsRetried) {
    auto caller = std::make_shared<Caller>();
    cache_->getAllObjects(caller);
    cache_->failLoad();
    ASSERT_EQ(caller->errors.size(), 1u);
    EXPECT_EQ(caller->errors[0].code, 128);
    // The failure clears the running load, so the next lookup is free to start a second one.
    EXPECT_FALSE(cache_->loadingRequestIdentifier().has_value());
    cache_->objectWithId(std::string("a"));
    EXPECT_EQ(cache_->loads, 2);
}

TEST_F(CacheConnectorTest, PopulateKeepsTheFirstOfEachIdentifierAndTellsNobody) {
    platform::log::ScopedCapture capture;
    // The second "a" is refused and the object without a key is skipped; each is logged, and
    // neither stops the filling.
    cache_->populateWithObjects(
        {item("a", "first"), item("a", "second"), std::make_shared<Anonymous>()});
    EXPECT_TRUE(cache_->isLoaded());
    EXPECT_EQ(std::dynamic_pointer_cast<Item>(cache_->objectWithId(std::string("a")))->name(),
              "first");
    EXPECT_TRUE(capture.sink().contains(
        "BE CAREFULL - Identifier already exists - not adding new object : <Item: a>"));
    EXPECT_TRUE(capture.sink().contains(
        "Error, trying to insert a object with a nil key in repository : <TestRepository>"));
    // Filling the cache by hand marks it as loaded, so the lookup above had no reason to load.
    EXPECT_EQ(cache_->loads, 0);
    drain();
    EXPECT_TRUE(observer_->events.empty());

    auto empty = std::make_shared<TestRepository>();
    empty->populateWithObjects({});
    // Being loaded is a state of its own and does not depend on holding any object.
    EXPECT_TRUE(empty->isLoaded());
}

// Refused additions and deletions of absent objects are still announced, as the
// repositories' users expect.
TEST_F(CacheConnectorTest, AdditionsAndRemovalsAreAnnouncedOnTheMainQueue) {
    auto cached = item("a", "cached");
    cache_->populateWithObjects({cached});
    // The caller of a refused addition is handed the object the cache kept.
    EXPECT_EQ(cache_->addObject(item("a", "refused")), cached);
    auto b = item("b");
    EXPECT_EQ(cache_->addObject(b), b);
    EXPECT_FALSE(cache_->deleteObject(item("x")));
    // A new item with the same identifier is enough: removal goes by identifier and not by
    // pointer.
    EXPECT_TRUE(cache_->deleteObject(item("b")));
    EXPECT_TRUE(observer_->events.empty()) << "announced before the main queue ran";
    drain();

    // One event per call in the order of the calls: the refused "a", then "b", the absent "x" and
    // "b" again.
    EXPECT_EQ(observer_->kinds(), (std::vector<std::string>{"add", "add", "remove", "remove"}));
    EXPECT_EQ(observer_->events[0].ids, std::vector<std::string>{"a"});
    EXPECT_EQ(observer_->events[2].ids, std::vector<std::string>{"x"});
    for (const Event& event : observer_->events) {
        EXPECT_TRUE(event.onMainThread);
    }
    EXPECT_EQ(std::dynamic_pointer_cast<Item>(cache_->objectWithId(std::string("a")))->name(),
              "cached");
    EXPECT_EQ(cache_->objectWithId(std::string("b")), nullptr);
}

TEST_F(CacheConnectorTest, BatchesAreAnnouncedOneByOneThenTogether) {
    cache_->populateWithObjects({});
    // Each object is announced singly before the batch as a whole, so a delegate that handles both
    // callbacks sees every object twice.
    cache_->addObjects({item("a"), item("b")});
    cache_->deleteObjects({item("a"), item("b")});
    drain();
    EXPECT_EQ(observer_->kinds(), (std::vector<std::string>{"add", "add", "addMany", "remove",
                                                            "remove", "removeMany"}));
    EXPECT_EQ(observer_->events[2].ids, (std::vector<std::string>{"a", "b"}));
}

TEST_F(CacheConnectorTest, ListUnderAKeyIsOneValueReplacedWhole) {
    cache_->populateWithObjects({item("a")});
    cache_->addObjectsWithKey({item("e1"), item("e2")}, "ended_activities_key");
    // Replaces the earlier list under this key: e1 and e2 are gone and e3 is the one item left.
    cache_->addObjectsWithKey({item("e3")}, "ended_activities_key");
    // The cast gives null if something other than a list is stored under the key, hence the check
    // before it is used.
    auto list = std::dynamic_pointer_cast<KTCachedList>(
        cache_->objectWithId(std::string("ended_activities_key")));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items().size(), 1u);
    // Item "a" and the list itself; the list's items are not counted as cached objects.
    EXPECT_EQ(cache_->getAllObjects().size(), 2u);
    drain();
    // Unlike addObjects(), this makes no announcement for the single items.
    EXPECT_EQ(observer_->kinds(), (std::vector<std::string>{"addMany", "addMany"}));
}

TEST_F(CacheConnectorTest, UpdateReplacesTheCachedObject) {
    auto original = item("a", "old");
    cache_->populateWithObjects({original});
    auto replacement = item("a", "new");
    EXPECT_TRUE(cache_->updateObject(replacement));
    // An identifier that is not cached is neither added nor announced, which is why one event is
    // expected below.
    EXPECT_FALSE(cache_->updateObject(item("z")));
    EXPECT_EQ(cache_->objectWithId(std::string("a")), replacement);
    drain();
    EXPECT_EQ(observer_->kinds(), std::vector<std::string>{"update"});

    observer_->events.clear();
    original->setName("ignored");  // no longer cached, no longer observed
    replacement->setName("seen");
    drain();
    // One event for two changes: the cache now listens to the replacement and has let go of the
    // original.
    EXPECT_EQ(observer_->kinds(), std::vector<std::string>{"update"});
}

TEST_F(CacheConnectorTest, ChangesOfCachedObjectsFollowTheObjectsOwnReport) {
    auto cached = item("a");
    // Makes the observer the item's own delegate too, and does so before the cache starts to
    // listen to the item.
    cached->addDelegate(observer_);
    cache_->populateWithObjects({cached});
    cached->setName("ada");
    // Waits until both reports are in, for at most five seconds; their order is compared
    // afterwards.
    main_.queue().runUntil([&] { return observer_->events.size() >= 2; }, std::chrono::seconds(5));
    EXPECT_EQ(observer_->kinds(), (std::vector<std::string>{"objectChanged", "update"}));

    observer_->events.clear();
    cached->beginUpdate();
    cached->setName("grace");
    cached->commitUpdate();
    drain();
    // The observer has no batch callback, so it hears nothing from the item itself. The cache
    // turns the batch into one update.
    EXPECT_EQ(observer_->kinds(), std::vector<std::string>{"update"});
}

TEST_F(CacheConnectorTest, FlushEmptiesAtOnceAndAnswersTheWaitingCallers) {
    auto caller = std::make_shared<Caller>();
    cache_->getAllObjects(caller);
    // Kept as a copy because the flush clears the cache's own record of the load. The copy still
    // shows the cancellation through its token.
    KTRequestIdentifier load = *cache_->lastLoad;
    auto cached = item("a");
    // Leaves the load open with its caller still waiting, so the flush has both objects and a load
    // to deal with.
    cache_->populateWithObjects({cached});  // cache filled, but the load not answered
    cache_->flush();

    EXPECT_EQ(observer_->kinds(), std::vector<std::string>{"flush"}) << "told before returning";
    EXPECT_FALSE(cache_->isLoaded());
    EXPECT_FALSE(cache_->loadingRequestIdentifier().has_value());
    EXPECT_TRUE(load.cancellationToken()->isCancelled());

    // Unlike the flush event, the caller's failure goes through the main queue and arrives with
    // the drain.
    EXPECT_TRUE(caller->errors.empty());
    drain();
    ASSERT_EQ(caller->errors.size(), 1u);
    EXPECT_TRUE(caller->errors[0].is(KTCacheConnectorErrorDomain,
                                     KTCacheConnectorError::LoadCancelledByFlush));
    EXPECT_EQ(caller->failed[0], load);

    observer_->events.clear();
    // The item outlives the flush through `cached`, but the cache has stopped listening to it.
    cached->setName("changed after the flush");
    drain();
    EXPECT_TRUE(observer_->events.empty());

    EXPECT_EQ(cache_->objectWithId(std::string("a")), nullptr);
    // The flushed cache is unloaded again, so the lookup starts a second load.
    EXPECT_EQ(cache_->loads, 2);
}

TEST_F(CacheConnectorTest, FlushFromAnotherThreadTellsDelegatesThere) {
    // The flush event is delivered inside the call and so on the calling thread. The join makes
    // the recorded event readable here.
    std::thread flusher([&] { cache_->flush(); });
    flusher.join();
    ASSERT_EQ(observer_->kinds(), std::vector<std::string>{"flush"});
    EXPECT_FALSE(observer_->events[0].onMainThread);
}

TEST_F(CacheConnectorTest, EachRepositoryIsOneSharedInstance) {
    platform::di::Container container;
    EXPECT_EQ(container.object<TestRepository>(), container.object<TestRepository>());
    // The casts to the common base are needed because pointers to two unrelated classes cannot be
    // compared.
    EXPECT_NE(std::static_pointer_cast<KTCacheConnector>(container.object<LocalRepository>()),
              std::static_pointer_cast<KTCacheConnector>(container.object<TestRepository>()));
    EXPECT_EQ(container.object<KTPropertiesFileConnector>(),
              container.object<KTPropertiesFileConnector>());
}

TEST_F(CacheConnectorTest, BaseHasNothingToLoad) {
    auto base = std::make_shared<KTCacheConnector>();
    EXPECT_THROW(base->loadAll(), KTNotImplementedException);
    // A lookup in an unloaded cache starts a load, so it meets the same exception as the direct
    // call.
    EXPECT_THROW(base->objectWithId(std::string("a")), KTNotImplementedException);
    EXPECT_STREQ(KTNotImplementedException::name(), "NotImplementedException");
    // EXPECT_THROW checks the type but not the text, so the message is read in a handler of its
    // own.
    try {
        base->loadAll();
    } catch (const KTNotImplementedException& e) {
        EXPECT_STREQ(e.what(), "method must be overrided");
    }
}

TEST_F(CacheConnectorTest, RepositoryFilledAtOnceNeedsNoLoad) {
    platform::log::ScopedCapture capture;
    auto local = std::make_shared<LocalRepository>();
    // The load fills the cache within this call, so null here means that a loaded cache has no
    // such object.
    EXPECT_EQ(local->objectWithId(std::string("a")), nullptr);
    EXPECT_TRUE(local->isLoaded());
    EXPECT_FALSE(capture.sink().contains("No loading request identifier"));

    // A caller that asks with a delegate is answered at once: there is no load to wait for.
    auto other = std::make_shared<LocalRepository>();
    auto caller = std::make_shared<Caller>();
    auto all = other->getAllObjects(caller);
    ASSERT_TRUE(all);
    // An empty list is a full answer; a missing value would have told the caller to wait.
    EXPECT_TRUE(all->empty());
    EXPECT_TRUE(other->isLoaded());
    // A fresh repository again, so that the lookup by identifier is the first use and triggers the
    // filling.
    auto third = std::make_shared<LocalRepository>();
    EXPECT_EQ(third->objectWithId(std::string("a"), caller), nullptr);
    EXPECT_TRUE(third->isLoaded());
    EXPECT_FALSE(third->findAllObjects(caller));
    drain();
    // Checked after the drain, so that an answer queued for later would show up as well.
    EXPECT_TRUE(caller->succeeded.empty() && caller->failed.empty());
    EXPECT_FALSE(capture.sink().contains("No loading request identifier"));
}

TEST_F(CacheConnectorTest, ConcurrentWritersKeepTheCacheWhole) {
    // Loaded beforehand, so that no write or lookup below starts a load.
    cache_->populateWithObjects({});
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < 100; ++i) {
                // The thread's number makes identifiers such as "2-17" unique, so no writer
                // touches another's items.
                std::string id = std::to_string(t) + "-" + std::to_string(i);
                cache_->addObject(item(id));
                if (i % 2 == 0) {
                    cache_->deleteObject(item(id));
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // Each of the 4 threads adds 100 items and removes its 50 even ones, which leaves 4 * 50 =
    // 200.
    EXPECT_EQ(cache_->getAllObjects().size(), 200u);
    // The events are recorded here, on this thread, so the observer needs no lock while the
    // writers run.
    drain();
    // 400 additions and 200 removals, each announced once.
    EXPECT_EQ(observer_->events.size(), 600u);
}

}  // namespace
