// A repository over a real load from the stand-in: one load for all early callers,
// answered in order; a failed load retried at the next use; objects added before
// the answer kept; emptied on the main thread when the main connection closes.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/connection/requests/ServerResponseError.h"
#include "core/connection/sessions/SessionStore.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/repositories/ProbeRepository.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/core/support/RecordingRequestDelegate.h"
#include "toolkit/KTErrors.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::RecordingRequestDelegate;

// Runs ProbeProfileRepository against loads answered by the fixture's server and checks who hears
// of each answer, in what order and on which thread. SetUp registers the classes, names the users
// to load and logs in, so a case starts with an open session and nothing loaded. A case first
// scripts how the server treats LoadProfile, then calls getAllObjects or objectWithId and waits
// with runUntil until the delegates have been told. The number of LoadProfile entries in the
// server's journal shows how many loads really went out.
constexpr int kLoadProfile = OMRequestRoot::kLoadProfileRequestFieldNumber;

// The parsed id is dereferenced directly, so the text must be a well-formed GUID. The result is
// the byte form that the request's userIds expect, not the text form that keys the cached
// profiles.
std::string wire(const char* userId) {
    return KTGUID::dataWithGUID(*KTGUID::guidRef(userId));
}

// What a cache observer heard, and where.
class RecordingObserver : public KTCacheObjectDelegate {
  public:
    void cacheConnectorDidAddNewObject(const std::shared_ptr<KTCacheConnector>&,
                                       const Object& object) override {
        record("add " + describeIdentifier(object->identifier()));
    }
    void cacheConnectorDidFlush(KTCacheConnector&) override { record("flush"); }

    void record(std::string what) {
        // Both vectors grow under one lock, so entry i of onMainThread tells where entry i of
        // heard was received.
        std::lock_guard lock(mutex_);
        heard.push_back(std::move(what));
        onMainThread.push_back(platform::MainQueue::main()->isMainThread());
    }
    std::size_t count() const {
        // Locked because runUntil polls the count while a notification may be recorded on another
        // thread. The cases read the vectors directly only once the waiting is over.
        std::lock_guard lock(mutex_);
        return heard.size();
    }

    mutable std::mutex mutex_;
    std::vector<std::string> heard;
    std::vector<bool> onMainThread;
};

// One callback as its caller received it. OrderedCaller fills either result or error: a failure
// leaves result null, a success leaves error empty.
struct Answer {
    std::string caller;
    KTRequestIdentifier identifier;
    std::shared_ptr<ResponseBase> result;
    std::optional<platform::Error> error;
    bool onMainThread = false;
};

// A caller that writes its answers into a list shared with other callers.
class OrderedCaller : public KTAsyncRequestDelegate {
  public:
    // The order between two callers shows only if both append to the same list, hence the shared
    // pointer instead of a list for each.
    OrderedCaller(std::string name, std::shared_ptr<std::vector<Answer>> answers)
        : name_(std::move(name)), answers_(std::move(answers)) {}
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override {
        // any_cast needs the exact type stored: a shared_ptr to the derived result would throw
        // std::bad_any_cast, so the repository has to pass the ResponseBase pointer. The list has
        // no lock and relies on callbacks coming on one thread.
        answers_->push_back(Answer{name_, identifier,
                                   std::any_cast<std::shared_ptr<ResponseBase>>(result),
                                   std::nullopt, platform::MainQueue::main()->isMainThread()});
    }
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override {
        answers_->push_back(
            Answer{name_, identifier, nullptr, error, platform::MainQueue::main()->isMainThread()});
    }

  private:
    std::string name_;
    std::shared_ptr<std::vector<Answer>> answers_;
};

class BaseRepositoryTest : public ombrel::testing::CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Registration comes before the first object() call, which has to find these classes in
        // the container.
        container()
            .registerClasses<LoadProbeProfilesHandler, ProbeProfileRepository,
                             ProbeProfileManager>();
        repository = object<ProbeProfileRepository>();
        // Set before any load starts, because makeLoadRequest copies the ids at the moment the
        // load is made.
        repository->userIds = {wire(kAliceId), wire(kBobId)};
        // Held for the whole case: the manager is what flushes the repository when the connection
        // closes. That case relies on it being given the same repository instance as the one held
        // here.
        manager = object<ProbeProfileManager>();
        platform::Error error;
        // A fatal failure in SetUp makes GoogleTest skip the case's body, so no case runs without
        // a session.
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    }

    // Counts requests as the server received them, so a refused load counts as well as an answered
    // one.
    std::size_t loadsReceived() { return server().journal().entriesOfKind(kLoadProfile).size(); }

    std::shared_ptr<ProbeProfile> profile(const char* userId) {
        // Null stands both for an object that isn't there and for one of another class. No
        // delegate is passed, so nobody is called back for a miss.
        return std::dynamic_pointer_cast<ProbeProfile>(
            repository->objectWithId(std::string(userId)));
    }

    std::shared_ptr<ProbeProfileRepository> repository;
    std::shared_ptr<ProbeProfileManager> manager;
};

TEST_F(BaseRepositoryTest, TwoEarlyCallersCauseOneLoadAndGetOneValueInOrder) {
    auto answers = std::make_shared<std::vector<Answer>>();
    auto first = std::make_shared<OrderedCaller>("first", answers);
    auto second = std::make_shared<OrderedCaller>("second", answers);
    // The two callers use different entry points, yet the second must join the load started by the
    // first. Both calls return empty-handed, and the identifier shows that a load is under way.
    EXPECT_FALSE(repository->getAllObjects(first));
    EXPECT_EQ(repository->objectWithId(std::string(kBobId), second), nullptr);
    ASSERT_TRUE(repository->loadingRequestIdentifier());

    ASSERT_TRUE(runUntil([&] { return answers->size() == 2; }));
    EXPECT_EQ((*answers)[0].caller, "first");
    EXPECT_EQ((*answers)[1].caller, "second");
    for (const Answer& answer : *answers) {
        EXPECT_FALSE(answer.error) << answer.caller;
        EXPECT_TRUE(answer.onMainThread) << answer.caller;
        EXPECT_EQ(answer.identifier.requestType(), "LoadProbeProfiles");
    }
    // Compares pointers, not contents: both callers must get the very same result object.
    EXPECT_EQ((*answers)[0].result, (*answers)[1].result) << "one value for both";
    auto loaded = std::dynamic_pointer_cast<ProbeProfilesLoadedResult>((*answers)[0].result);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->profiles.size(), 2u);
    EXPECT_EQ(loadsReceived(), 1u);

    EXPECT_TRUE(repository->isLoaded());
    ASSERT_TRUE(profile(kBobId));
    EXPECT_EQ(profile(kBobId)->nickname(), "bob");
    // Loaded: answered at once, no second load.
    auto all = repository->getAllObjects(first);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 2u);
    // Leaves time for a stray callback or second request to turn up; checked at once, the counts
    // would pass even with one on its way.
    runFor(50ms);
    EXPECT_EQ(answers->size(), 2u);
    EXPECT_EQ(loadsReceived(), 1u);
}

TEST_F(BaseRepositoryTest, FailedLoadTellsEveryCallerAndTheNextUseLoadsAgain) {
    ombrel::server::RequestAction refuse;
    refuse.kind = ombrel::server::RequestAction::Kind::Error;
    // Only the first load is refused, so the retry further down meets the server's normal answer.
    refuse.times = 1;
    server().script().set(kLoadProfile, refuse);

    auto first = std::make_shared<RecordingRequestDelegate>();
    auto second = std::make_shared<RecordingRequestDelegate>();
    repository->getAllObjects(first);
    repository->getAllObjects(second);
    ASSERT_TRUE(runUntil([&] { return first->count() + second->count() == 2; }));
    for (const auto& caller : {first, second}) {
        ASSERT_FALSE(caller->last().succeeded());
        EXPECT_TRUE(caller->last().error->is(RequestErrorDomain, RequestError::Rejected));
        EXPECT_TRUE(ServerResponseError::serverError(*caller->last().error))
            << "the server's error travels with it";
        EXPECT_TRUE(caller->last().onMainThread);
    }
    EXPECT_FALSE(repository->isLoaded());
    // With the identifier cleared, the next use starts a load of its own instead of joining the
    // failed one.
    EXPECT_FALSE(repository->loadingRequestIdentifier());
    EXPECT_EQ(loadsReceived(), 1u);

    auto again = std::make_shared<RecordingRequestDelegate>();
    EXPECT_FALSE(repository->getAllObjects(again));
    ASSERT_TRUE(runUntil([&] { return again->count() == 1; }));
    EXPECT_TRUE(again->last().succeeded());
    // One refused load and one answered load make two.
    EXPECT_EQ(loadsReceived(), 2u);
    EXPECT_TRUE(repository->isLoaded());
    EXPECT_EQ(first->count(), 1u) << "the first load's callers hear nothing more";
}

TEST_F(BaseRepositoryTest, ObjectAddedBeforeTheAnswerStays) {
    ombrel::server::RequestAction late;
    late.kind = ombrel::server::RequestAction::Kind::Delay;
    // Holding the answer back for 200 ms gives addObject a sure chance to run while the load is
    // still open.
    late.delay = 200ms;
    server().script().set(kLoadProfile, late);
    auto observer = std::make_shared<RecordingObserver>();
    repository->addObjectsDelegate(observer);

    auto caller = std::make_shared<RecordingRequestDelegate>();
    repository->getAllObjects(caller);
    // A push's manager adds bob before the load's answer comes.
    auto pushed = std::make_shared<ProbeProfile>(kBobId, "bob from a push");
    repository->addObject(pushed);
    ASSERT_TRUE(runUntil([&] { return caller->count() == 1; }));
    ASSERT_TRUE(caller->last().succeeded());
    EXPECT_EQ(loadsReceived(), 1u) << "the addition started no load of its own";
    // The handler builds a new profile for bob from the answer. Pointer equality shows that the
    // pushed object was kept and the loaded one dropped, while alice, absent before, was filled
    // in.
    EXPECT_EQ(profile(kBobId), pushed);
    EXPECT_EQ(profile(kBobId)->nickname(), "bob from a push");
    ASSERT_TRUE(profile(kAliceId));
    EXPECT_EQ(profile(kAliceId)->nickname(), "alice");
    // Only the pushed bob is announced as an addition. Alice came with the load, and objects
    // filled in by a load cause no add notice.
    EXPECT_EQ(observer->heard, std::vector<std::string>{"add " + std::string(kBobId)});
    EXPECT_TRUE(observer->onMainThread[0]);
}

TEST_F(BaseRepositoryTest, ClosedMainConnectionEmptiesTheRepositoryOnTheMainThread) {
    auto caller = std::make_shared<RecordingRequestDelegate>();
    repository->getAllObjects(caller);
    ASSERT_TRUE(runUntil([&] { return caller->count() == 1; }));
    ASSERT_TRUE(repository->isLoaded());
    // The server doesn't know this object, so a reload can't bring it back. Its absence at the end
    // proves that the repository was emptied and not just loaded over.
    repository->addObject(std::make_shared<ProbeProfile>("only-here", "local"));
    auto observer = std::make_shared<RecordingObserver>();
    // Registered after the addition above, so the flush is the one thing left for it to hear.
    repository->addObjectsDelegate(observer);

    // The stand-in closes the main connection instead of answering.
    ombrel::server::RequestAction close;
    close.kind = ombrel::server::RequestAction::Kind::Close;
    server().script().set(OMRequestRoot::kLoadReferralProgramRequestFieldNumber, close);
    // The request hands its answer back as a return value, so it runs on a thread of its own and
    // leaves the main thread free to deliver the flush inside runUntil.
    std::thread asking([store = object<SessionStore>()] {
        if (auto session = store->getCurrentSession()) {
            platform::Error error;
            session->request(*RequestBuilder::loadReferralProgram(),
                             OMResponseRoot::referralProgramLoadedResponse(), &error);
        }
    });
    ASSERT_TRUE(runUntil([&] { return observer->count() == 1; }));
    asking.join();
    EXPECT_EQ(observer->heard, std::vector<std::string>{"flush"});
    EXPECT_TRUE(observer->onMainThread[0]) << "observers hear of the flush on the main thread";
    EXPECT_FALSE(repository->isLoaded());
    EXPECT_FALSE(repository->loadingRequestIdentifier());

    // The next use, after a new log-in, loads again, and what was there is gone.
    platform::Error error;
    ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    auto next = std::make_shared<RecordingRequestDelegate>();
    EXPECT_FALSE(repository->getAllObjects(next));
    ASSERT_TRUE(runUntil([&] { return next->count() == 1; }));
    EXPECT_TRUE(next->last().succeeded());
    // One load before the close and one after the new log-in.
    EXPECT_EQ(loadsReceived(), 2u);
    EXPECT_EQ(repository->objectWithId(std::string("only-here")), nullptr);
    EXPECT_TRUE(profile(kAliceId));
}

TEST_F(BaseRepositoryTest, LoadAnsweredAfterAFlushIsIgnored) {
    ombrel::server::RequestAction late;
    late.kind = ombrel::server::RequestAction::Kind::Delay;
    late.delay = 200ms;
    late.times = 1;
    server().script().set(kLoadProfile, late);
    auto caller = std::make_shared<RecordingRequestDelegate>();
    repository->getAllObjects(caller);
    // Flushed while the server holds the load's answer back.
    ASSERT_TRUE(server().journal().waitForKind(kLoadProfile, 1));
    repository->flush();
    ASSERT_TRUE(runUntil([&] { return caller->count() == 1; }));
    // The flush itself answers the waiting caller, with an error, instead of leaving it without a
    // reply.
    ASSERT_FALSE(caller->last().succeeded());
    EXPECT_TRUE(caller->last().error->is(KTCacheConnectorErrorDomain,
                                         KTCacheConnectorError::LoadCancelledByFlush));
    // The old load's answer fills nothing: after a close it may be another user's data.
    runFor(400ms);
    // The wait of 400 ms is twice the server's delay of 200 ms, so the late answer has had time to
    // arrive. It must neither mark the repository as loaded nor call the caller a second time.
    EXPECT_FALSE(repository->isLoaded());
    EXPECT_EQ(caller->count(), 1u);
}

TEST_F(BaseRepositoryTest, LocalRepositoryIsFilledAtOnceAndAnswersAtOnce) {
    auto local = std::make_shared<LocalRepository>();
    // The object is made by hand, not by the container, so its injected properties have to be
    // filled in explicitly.
    container().injectProperties(*local);
    // The log-in in SetUp has already used the server, so the check compares with this count and
    // not with zero.
    const std::size_t before = server().journal().entries().size();
    auto caller = std::make_shared<RecordingRequestDelegate>();
    auto all = local->getAllObjects(caller);
    // Null would mean that a load is still to come; an empty collection means loaded with nothing
    // in it.
    ASSERT_TRUE(all) << "answered at once";
    EXPECT_TRUE(all->empty());
    EXPECT_TRUE(local->isLoaded());
    // A miss in a loaded repository is a final answer: null at once, and the delegate is not kept
    // for later.
    EXPECT_EQ(local->objectWithId(std::string("x"), caller), nullptr);
    local->addObject(std::make_shared<ProbeProfile>("x", "here"));
    EXPECT_TRUE(local->objectWithId(std::string("x"), caller));
    runFor(50ms);
    EXPECT_EQ(caller->count(), 0u) << "nothing to call back later";
    EXPECT_EQ(server().journal().entries().size(), before) << "no request sent";
    EXPECT_FALSE(log().contains("No loading request identifier"));
}

}  // namespace
