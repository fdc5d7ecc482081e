// Requests through executor, dispatcher and processor to handlers found by name.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/OneWayRequestHandler.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/RequestExecutorRegistry.h"
#include "core/connection/requests/RequestHandler.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "tests/core/connection/ScopedDefaultContainer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The requests and handlers live in the global namespace: handlers are found by
// their plain class name.

// What a test handler does, set by the case before it dispatches.
struct HandlerScript {
    // An empty function means that the step does nothing. The defaults let a case write
    // HandlerScript{{}, handle} and leave out `after`.
    std::function<void(platform::Error*)> before = {};
    // Left empty, it yields a null response with no error set.
    std::function<std::shared_ptr<ResponseBase>(platform::Error*)> handle = {};
    std::function<void(platform::Error*)> after = {};
};

// unbox() gives an std::any holding a std::string, so readers must cast to exactly that type.
class TextResult : public ResponseBase {
  public:
    explicit TextResult(std::string text) : text(std::move(text)) {}
    std::any unbox() const override { return text; }
    std::string text;
};

// Carries its script to the handler. The name given to the base is what the handler is looked up
// by: "ScriptedRequest" leads to ScriptedHandler, so the string and both class names must change
// together.
class ScriptedRequest : public RequestBase {
  public:
    explicit ScriptedRequest(HandlerScript script)
        : RequestBase("ScriptedRequest"), script(std::move(script)) {}
    HandlerScript script;
};

// Its name leads to UnhandledHandler, which the fixture does not register, so the lookup has to
// fail.
class UnhandledRequest : public RequestBase {
  public:
    UnhandledRequest() : RequestBase("UnhandledRequest") {}
};

// The one-way twin of UnhandledRequest, as the two kinds enter the executor through different
// methods.
class UnhandledOneWayRequest : public OneWayRequest {
  public:
    UnhandledOneWayRequest() : OneWayRequest("UnhandledOneWayRequest") {}
};

// Needs no HandlerScript: a one-way handler has a single step and returns no response.
class ScriptedOneWayRequest : public OneWayRequest {
  public:
    explicit ScriptedOneWayRequest(std::function<void(platform::Error*)> handle)
        : OneWayRequest("ScriptedOneWayRequest"), handle(std::move(handle)) {}
    std::function<void(platform::Error*)> handle;
};

// Atomic, since handlers are made on the executor's thread as well as on the test's.
std::atomic<int> scriptedHandlersMade{0};

// Keeps no state of its own: each step reads its function from the request it is given, so what a
// case wrote into the request decides the run.
class ScriptedHandler : public RequestHandler {
  public:
    // Counting here rather than in a step shows whether a handler was made at all, even if none of
    // its steps ran.
    ScriptedHandler() { ++scriptedHandlersMade; }

    void beforeHandle(const std::shared_ptr<RequestBase>& request,
                      platform::Error* error) override {
        if (auto& before = script(request).before) {
            before(error);
        }
    }
    std::shared_ptr<ResponseBase> handleWithRequest(const std::shared_ptr<RequestBase>& request,
                                                    platform::Error* error) override {
        auto& handle = script(request).handle;
        return handle ? handle(error) : nullptr;
    }
    void afterHandle(const std::shared_ptr<RequestBase>& request, platform::Error* error) override {
        if (auto& after = script(request).after) {
            after(error);
        }
    }

  private:
    // The cast is unchecked, so only a ScriptedRequest may reach this handler. The reference
    // points into the request and is valid only as long as the request lives.
    static HandlerScript& script(const std::shared_ptr<RequestBase>& request) {
        return std::static_pointer_cast<ScriptedRequest>(request)->script;
    }
};

// Reports through the error alone; with no error set the run counts as a success.
class ScriptedOneWayHandler : public OneWayRequestHandler {
  public:
    void handle(const std::shared_ptr<OneWayRequest>& request, platform::Error* error) override {
        auto& handle = std::static_pointer_cast<ScriptedOneWayRequest>(request)->handle;
        if (handle) {
            handle(error);
        }
    }
};

namespace {

using namespace std::chrono_literals;
// An upper limit and not a delay: the waits end as soon as their condition holds, so only a
// failing case takes the full 10 s.
constexpr auto kWait = 10s;

// One delegate call as it arrived. `result` stays empty for a failure and `error` stays at its
// default for a success.
struct Callback {
    KTRequestIdentifier identifier;
    bool succeeded = false;
    std::any result;
    platform::Error error;
    bool onMainThread = false;
};

// Keeps calls in the order they arrive, so a case can check that order by index.
class RecordingDelegate : public KTAsyncRequestDelegate {
  public:
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override {
        // The thread is checked during the call itself; checked afterwards by the test, it would
        // say nothing about where the callback ran.
        callbacks.push_back(
            {identifier, true, result, {}, platform::MainQueue::main()->isMainThread()});
    }
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override {
        callbacks.push_back(
            {identifier, false, {}, error, platform::MainQueue::main()->isMainThread()});
    }
    // Touched only on the main thread.
    std::vector<Callback> callbacks;
};

// Holds handlers until the case opens it.
class Gate {
  public:
    // The flag is set under the lock and is not reset, so a handler that reaches wait() after this
    // passes straight through.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers both a gate opened earlier and a spurious wake-up. The time limit
        // lets the handler go on after 10 s if a case never opens the gate.
        changed_.wait_for(lock, kWait, [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

std::shared_ptr<ResponseBase> textResult(std::string text) {
    return std::make_shared<TextResult>(std::move(text));
}

// Two layers to undo: the delegate's std::any holds a pointer to ResponseBase, and unbox() returns
// another std::any with the string. Either cast throws std::bad_any_cast on another type, which
// fails the test.
std::string resultText(const std::any& result) {
    auto response = std::any_cast<std::shared_ptr<ResponseBase>>(result);
    return std::any_cast<std::string>(response->unbox());
}

// The domain differs from the pipeline's "RequestErrorDomain", so a case can tell a handler's
// error passed on unchanged from one the pipeline made itself.
platform::Error handlerError(int code) {
    return platform::Error("HandlerDomain", code, "failed in the handler");
}

class RequestPipelineTest : public ::testing::Test {
  protected:
    RequestPipelineTest() {
        // Registered by class, which is how the lookup by name can find them; a new test handler
        // must be added here or its requests fail as unhandled.
        container->registerClasses<ScriptedHandler, ScriptedOneWayHandler>();
        executor = container->object<RequestExecutor>();
        // The counter is global and keeps its value between cases, so each one starts from zero.
        scriptedHandlersMade = 0;
    }

    // Delegate calls come through the main queue, so the test thread has to run it; a plain
    // blocking wait would hold them up. Using >= means that a surplus call does not turn into a
    // time-out. Returns false when the time is up.
    bool runUntilCallbacks(std::size_t count) {
        return mainQueue.queue().runUntil([&] { return delegate->callbacks.size() >= count; },
                                          kWait);
    }

    platform::log::ScopedCapture logs;
    // Declared before the container so that it outlives it: the container and the executor are
    // released while the main queue still exists.
    platform::ScopedMainQueue mainQueue;
    ScopedDefaultContainer container;
    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

// The synchronous path uses neither queue nor delegate: the handler has finished by the time
// dispatchBase returns.
TEST_F(RequestPipelineTest, SynchronousRequestReturnsTheHandlersResultOnTheCallersThread) {
    // A plain variable is enough, since the handler is expected to write it on this very thread.
    std::thread::id handlerThread;
    auto request =
        std::make_shared<ScriptedRequest>(HandlerScript{{}, [&](platform::Error*) {
                                                            handlerThread =
                                                                std::this_thread::get_id();
                                                            return textResult("done");
                                                        }});
    platform::Error error;
    auto result = executor->dispatchBase(request, &error);
    ASSERT_TRUE(result);
    EXPECT_EQ(std::any_cast<std::string>(result->unbox()), "done");
    EXPECT_TRUE(error.domain.empty());
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    EXPECT_EQ(scriptedHandlersMade, 1);
}

// One row per step that fails. `handleRuns` tells whether the run should get as far as the handle
// step.
struct StepFailureCase {
    const char* name;
    bool failBefore;
    bool failHandle;
    bool failAfter;
    bool handleRuns;
};

class RequestStepFailureTest : public RequestPipelineTest,
                               public ::testing::WithParamInterface<StepFailureCase> {};

TEST_P(RequestStepFailureTest, TheFirstFailingStepEndsTheRunWithItsErrorAndNoResult) {
    const StepFailureCase& step = GetParam();
    int handleRuns = 0;
    // Makes a step that sets an error with the given code, or does nothing if `fail` is false. The
    // codes 1, 2 and 3 stand for before, handle and after, so the code in the final error names
    // the step that ended the run.
    auto failIf = [](bool fail, int code) {
        return [fail, code](platform::Error* error) {
            if (fail) {
                platform::setError(error, handlerError(code));
            }
        };
    };
    auto request =
        std::make_shared<ScriptedRequest>(HandlerScript{failIf(step.failBefore, 1),
                                                        [&](platform::Error* error) {
                                                            // Counted before the error is set, so that a failing
                                                            // handle step counts as run too.
                                                            ++handleRuns;
                                                            failIf(step.failHandle, 2)(error);
                                                            // Returned even when this step has just set an
                                                            // error: the error must win, and the caller must get
                                                            // no result.
                                                            return textResult("discarded");
                                                        },
                                                        failIf(step.failAfter, 3)});
    platform::Error error;
    EXPECT_FALSE(executor->dispatchBase(request, &error));
    EXPECT_EQ(error.domain, "HandlerDomain");
    // In the "After" row the first two flags are false, which gives 3 with one run of handle. In
    // the "Before" row it gives 1, and handle must not have run at all.
    EXPECT_EQ(error.code, step.failBefore ? 1 : step.failHandle ? 2 : 3);
    EXPECT_EQ(handleRuns, step.handleRuns ? 1 : 0);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Steps, RequestStepFailureTest,
                         ::testing::Values(StepFailureCase{"Before", true, false, false, false},
                                           StepFailureCase{"Handle", false, true, false, true},
                                           StepFailureCase{"After", false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestPipelineTest, RunsWithoutHandlerOrResultFailWithARealError) {
    platform::Error noHandler;
    EXPECT_FALSE(executor->dispatchBase(std::make_shared<UnhandledRequest>(), &noHandler));
    EXPECT_TRUE(noHandler.is("RequestErrorDomain", RequestError::InternalFailure));
    // Shows how the name is derived: the ending "Request" of the request's name is replaced by
    // "Handler".
    EXPECT_TRUE(logs.sink().contains(
        "ERROR: Handler named: UnhandledHandler not found for request named: UnhandledRequest"));

    platform::Error noOneWayHandler;
    // This call returns nothing, so the error is the caller's only sign of failure.
    executor->dispatchOneWay(std::make_shared<UnhandledOneWayRequest>(), &noOneWayHandler);
    EXPECT_TRUE(noOneWayHandler.is("RequestErrorDomain", RequestError::InternalFailure));

    platform::Error noResult;
    // The handler returns null and sets no error. The pipeline then has to supply one, or the
    // caller would get neither a result nor a reason.
    auto silent = std::make_shared<ScriptedRequest>(
        HandlerScript{{}, [](platform::Error*) { return std::shared_ptr<ResponseBase>(); }});
    EXPECT_FALSE(executor->dispatchBase(silent, &noResult));
    EXPECT_TRUE(noResult.is("RequestErrorDomain", RequestError::InternalFailure));
    // The two unhandled requests made no handler, so the single one belongs to the request without
    // a result.
    EXPECT_EQ(scriptedHandlersMade, 1) << "the handler runs once, result or not";
}

TEST_F(RequestPipelineTest, EveryEntryPointRefusesAMissingRequestBeforeQueueing) {
    platform::Error error;
    EXPECT_THROW(executor->dispatchBase(nullptr, &error), std::invalid_argument);
    EXPECT_THROW(executor->dispatchOneWay(nullptr, &error), std::invalid_argument);
    // The asynchronous calls throw in the caller too; a missing request is not reported through
    // the delegate.
    EXPECT_THROW(executor->dispatchBaseAsync(nullptr, delegate), std::invalid_argument);
    EXPECT_THROW(executor->dispatchOneWayAsync(nullptr, delegate), std::invalid_argument);
    // Runs whatever may have been queued for the main thread, as an empty callback list would
    // prove little before that.
    mainQueue.queue().drain();
    EXPECT_TRUE(delegate->callbacks.empty());
}

// The synchronous call lets a handler's exception through unchanged. Through the queue, the same
// exception ends as an InternalFailure for the delegate.
TEST_F(RequestPipelineTest, SynchronousExceptionReachesTheCaller) {
    auto request = std::make_shared<ScriptedRequest>(
        HandlerScript{{}, [](platform::Error*) -> std::shared_ptr<ResponseBase> {
                          throw std::runtime_error("handler bug");
                      }});
    platform::Error error;
    EXPECT_THROW(executor->dispatchBase(request, &error), std::runtime_error);
}

// The first handler is held at a gate while the second request is already queued. If the executor
// ran both at once, the second would start or report first.
TEST_F(RequestPipelineTest, AsynchronousResultsArriveOnTheMainThreadInQueueingOrder) {
    Gate firstMayEnd;
    std::atomic<bool> firstEnded{false};
    std::atomic<bool> secondStartedBeforeFirstEnded{false};
    auto first = std::make_shared<ScriptedRequest>(HandlerScript{{}, [&](platform::Error*) {
                                                                     firstMayEnd.wait();
                                                                     firstEnded = true;
                                                                     return textResult("first");
                                                                 }});
    auto second =
        std::make_shared<ScriptedRequest>(HandlerScript{{}, [&](platform::Error*) {
                                                            // With the first still held at the gate,
                                                            // `firstEnded` is false, so an overlapping start
                                                            // stores true here.
                                                            secondStartedBeforeFirstEnded =
                                                                !firstEnded;
                                                            return textResult("second");
                                                        }});
    executor->dispatchBaseAsync(first, delegate);
    executor->dispatchBaseAsync(second, delegate);
    // Opened only after both requests are queued, so that the second has a chance to overtake.
    firstMayEnd.open();

    ASSERT_TRUE(runUntilCallbacks(2));
    // The wait above ends at two or more callbacks; this line catches a surplus one.
    ASSERT_EQ(delegate->callbacks.size(), 2U);
    EXPECT_EQ(delegate->callbacks[0].identifier, first->requestIdentifier());
    EXPECT_EQ(delegate->callbacks[1].identifier, second->requestIdentifier());
    for (const Callback& callback : delegate->callbacks) {
        EXPECT_TRUE(callback.succeeded);
        EXPECT_TRUE(callback.onMainThread);
    }
    EXPECT_EQ(resultText(delegate->callbacks[0].result), "first");
    EXPECT_EQ(resultText(delegate->callbacks[1].result), "second");
    EXPECT_FALSE(secondStartedBeforeFirstEnded);
}

// The blocker occupies the executor, which leaves a stretch of time in which the second request is
// certainly queued and not yet started.
TEST_F(RequestPipelineTest, RequestCancelledBeforeItsTurnFailsWith130AndMakesNoHandler) {
    Gate blockerMayEnd;
    std::atomic<bool> blockerRunning{false};
    auto blocker = std::make_shared<ScriptedRequest>(HandlerScript{{}, [&](platform::Error*) {
                                                                       blockerRunning = true;
                                                                       blockerMayEnd.wait();
                                                                       return textResult("blocker");
                                                                   }});
    bool cancelledRan = false;
    auto cancelled = std::make_shared<ScriptedRequest>(HandlerScript{{}, [&](platform::Error*) {
                                                                         cancelledRan = true;
                                                                         return textResult("never");
                                                                     }});
    executor->dispatchBaseAsync(blocker, delegate);
    executor->dispatchBaseAsync(cancelled, delegate);
    // Cancels only once the blocker is inside its handler. From then until the gate opens, the
    // second request cannot get its turn.
    ASSERT_TRUE(mainQueue.queue().runUntil([&] { return blockerRunning.load(); }, kWait));
    cancelled->requestIdentifier().cancelRequest();
    blockerMayEnd.open();

    ASSERT_TRUE(runUntilCallbacks(2));
    // A cancelled request still gets its callback, and in its own place: after the blocker, at
    // index 1.
    const Callback& callback = delegate->callbacks[1];
    EXPECT_EQ(callback.identifier, cancelled->requestIdentifier());
    EXPECT_FALSE(callback.succeeded);
    EXPECT_TRUE(callback.error.is("RequestErrorDomain", 130));
    EXPECT_FALSE(cancelledRan);
    EXPECT_EQ(scriptedHandlersMade, 1) << "only the blocker's handler was made";
}

// Cancelling counts only before the handler starts. Here the handler cancels its own request, so
// it is sure to be running already.
TEST_F(RequestPipelineTest, RequestCancelledWhileItRunsDeliversItsOutcome) {
    // Declared first because the script needs the pointer that is assigned only afterwards.
    // Capturing the variable by reference also keeps the request from owning itself through its
    // own script.
    std::shared_ptr<ScriptedRequest> request;
    request = std::make_shared<ScriptedRequest>(
        HandlerScript{{}, [&](platform::Error*) {
                          request->requestIdentifier().cancelRequest();
                          return textResult("finished anyway");
                      }});
    executor->dispatchBaseAsync(request, delegate);
    ASSERT_TRUE(runUntilCallbacks(1));
    EXPECT_TRUE(delegate->callbacks[0].succeeded);
    EXPECT_EQ(resultText(delegate->callbacks[0].result), "finished anyway");
}

// Three one-way requests go through one queue: one cancelled before dispatch, one whose handler
// sets an error, and one without a handler. Their callbacks are expected at indexes 0, 1 and 2.
TEST_F(RequestPipelineTest, OneWayRequestRunsDespiteItsTokenAndSucceedsWithoutResult) {
    std::atomic<int> runs{0};
    auto request = std::make_shared<ScriptedOneWayRequest>([&](platform::Error*) { ++runs; });
    // Cancelled even before it is queued, which would stop an ordinary request with 130; a one-way
    // request runs all the same.
    request->requestIdentifier().cancelRequest();
    executor->dispatchOneWayAsync(request, delegate);
    auto failing = std::make_shared<ScriptedOneWayRequest>(
        [](platform::Error* error) { platform::setError(error, handlerError(7)); });
    executor->dispatchOneWayAsync(failing, delegate);
    executor->dispatchOneWayAsync(std::make_shared<UnhandledOneWayRequest>(), delegate);

    ASSERT_TRUE(runUntilCallbacks(3));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(delegate->callbacks[0].succeeded);
    // Success with an empty std::any: a delegate must check has_value() before casting the result
    // of a one-way request.
    EXPECT_FALSE(delegate->callbacks[0].result.has_value());
    EXPECT_TRUE(delegate->callbacks[1].error.is("HandlerDomain", 7));
    EXPECT_FALSE(delegate->callbacks[2].succeeded) << "a one-way request without handler fails";
    EXPECT_TRUE(
        delegate->callbacks[2].error.is("RequestErrorDomain", RequestError::InternalFailure));
}

// Throws from both kinds of handler and then sends an ordinary request, whose success shows that
// the executor's thread survived both exceptions.
TEST_F(RequestPipelineTest, HandlerExceptionBecomesAFailureAndTheQueueGoesOn) {
    auto throwing = std::make_shared<ScriptedRequest>(
        HandlerScript{{}, [](platform::Error*) -> std::shared_ptr<ResponseBase> {
                          throw std::runtime_error("handler bug");
                      }});
    auto throwingOneWay = std::make_shared<ScriptedOneWayRequest>(
        [](platform::Error*) { throw std::logic_error("one-way bug"); });
    auto next = std::make_shared<ScriptedRequest>(
        HandlerScript{{}, [](platform::Error*) { return textResult("next"); }});
    executor->dispatchBaseAsync(throwing, delegate);
    executor->dispatchOneWayAsync(throwingOneWay, delegate);
    executor->dispatchBaseAsync(next, delegate);

    ASSERT_TRUE(runUntilCallbacks(3));
    for (int index : {0, 1}) {
        const Callback& callback = delegate->callbacks[index];
        EXPECT_FALSE(callback.succeeded);
        EXPECT_TRUE(callback.error.is("RequestErrorDomain", RequestError::InternalFailure));
    }
    // The exception's what() text must be found in the description, as the exception object itself
    // does not reach the delegate.
    EXPECT_NE(delegate->callbacks[0].error.description.find("handler bug"), std::string::npos);
    EXPECT_TRUE(delegate->callbacks[2].succeeded);
}

// The outer request is queued; the inner one goes through the synchronous dispatchBase from within
// the outer handler. It therefore runs at once on the outer's thread instead of waiting for a turn
// in the queue.
TEST_F(RequestPipelineTest, HandlerChainsASynchronousRequestOnItsOwnThread) {
    std::thread::id outerThread;
    std::thread::id innerThread;
    bool innerReturnedFirst = false;
    auto inner = std::make_shared<ScriptedRequest>(HandlerScript{{}, [&](platform::Error*) {
                                                                     innerThread =
                                                                         std::this_thread::get_id();
                                                                     return textResult("inner");
                                                                 }});
    auto outer = std::make_shared<ScriptedRequest>(HandlerScript{
        {}, [&](platform::Error* error) {
            outerThread = std::this_thread::get_id();
            auto ownExecutor =
                platform::di::Container::defaultContainer()->object<RequestExecutor>();
            // Passes on the outer handler's own error, so a failure of the inner request would
            // become the outer's failure.
            auto innerResult = ownExecutor->dispatchBase(inner, error);
            innerReturnedFirst = innerResult != nullptr;
            return textResult("outer after " +
                              std::static_pointer_cast<TextResult>(innerResult)->text);
        }});
    executor->dispatchBaseAsync(outer, delegate);
    ASSERT_TRUE(runUntilCallbacks(1));
    EXPECT_EQ(resultText(delegate->callbacks[0].result), "outer after inner");
    EXPECT_TRUE(innerReturnedFirst);
    EXPECT_EQ(innerThread, outerThread);
    // The shared thread is the executor's and not the test's, which sets this apart from a plain
    // synchronous dispatch.
    EXPECT_NE(outerThread, std::this_thread::get_id());
}

// The gate holds the handler until the test has given up its delegate, so the result is ready only
// when there may be nobody left to receive it.
TEST_F(RequestPipelineTest, DelegateGoneBeforeItsCallbackIsSkipped) {
    Gate mayEnd;
    auto request = std::make_shared<ScriptedRequest>(HandlerScript{{}, [&](platform::Error*) {
                                                                       mayEnd.wait();
                                                                       return textResult("late");
                                                                   }});
    // Watches the delegate without keeping it alive.
    std::weak_ptr<RecordingDelegate> gone = delegate;
    executor->dispatchBaseAsync(request, delegate);
    delegate.reset();
    mayEnd.open();
    // A skipped callback leaves nothing to wait for. Results arrive in queueing order, so once
    // this second delegate has its result, the turn of the first one has passed.
    auto marker = std::make_shared<RecordingDelegate>();
    executor->dispatchBaseAsync(std::make_shared<ScriptedRequest>(HandlerScript{
                                    {}, [](platform::Error*) { return textResult("marker"); }}),
                                marker);
    ASSERT_TRUE(mainQueue.queue().runUntil([&] { return !marker->callbacks.empty(); }, kWait));
    // Would fail if the executor still held the delegate by a strong pointer after the request was
    // done.
    EXPECT_TRUE(gone.expired());
}

// Once the container's executors stop, one made afterwards (by a request that
// finishes while the others stop, or during the container's shutdown) takes no
// queued request either: it would run while the container goes.
TEST_F(RequestPipelineTest, AnExecutorMadeOnceTheRegistryStoppedRefusesQueuedRequests) {
    container->object<RequestExecutorRegistry>()->stopAll();
    auto late = container->object<RequestExecutor>();
    // If the container handed out the same executor again, the loop below would test one object
    // twice and say nothing about executors made after the stop.
    ASSERT_NE(late, executor);
    // Both must refuse: the one that existed when the registry stopped and the one made
    // afterwards.
    for (const auto& each : {executor, late}) {
        each->dispatchBaseAsync(std::make_shared<ScriptedRequest>(HandlerScript{
                                    {}, [](platform::Error*) { return textResult("ran"); }}),
                                delegate);
    }
    ASSERT_TRUE(runUntilCallbacks(2));
    for (const Callback& callback : delegate->callbacks) {
        // A refusal is not silent: the delegate gets the same error, 130, as for a request
        // cancelled in the queue.
        EXPECT_TRUE(callback.error.is("RequestErrorDomain", 130));
    }
    // Refused before a handler was even made, so nothing of the two requests has run.
    EXPECT_EQ(scriptedHandlersMade, 0);
}

}  // namespace
