// The rules every handler follows, on probe handlers over the typed bases: which
// steps run, what reaches the caller, and that a handler's change of a business
// object lands on the main thread before the caller hears of the request.
#include "core/connection/ConnectionErrors.h"
#include "core/handlers/ModelChange.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/requests/RequestRecord.h"
#include "core/requests/ValueResults.h"
#include "core/services/MessagingService.h"
#include "platform/runloop/MainQueue.h"
#include "tests/core/support/CoreFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a probe does, and what it saw.
struct ProbeScript {
    // placeholder
    std::string failAt;            // "before", "handle" or "after"; empty: none fails
    bool resultWithError = false;  // the handle step returns a result beside its error
    bool answerNothing = false;    // the handle step returns neither result nor error
    // The names of the steps in the order they ran. The script is shared between test and handler,
    // so this list carries what happened back to the test.
    std::vector<std::string> steps;
};

// The domain and the text are distinctive, so the test can tell this very error from one that the
// processor makes itself.
platform::Error probeError(const std::string& step) {
    return platform::Error("ProbeDomain", 7, "failed in " + step);
}

// Runs one step: records it, fails it when the script says so.
bool step(ProbeScript& script, const std::string& name, platform::Error* error) {
    // The step is recorded before it may fail, so a failing step is still in the list: with failAt
    // "before" the list is {"before"}, not empty.
    script.steps.push_back(name);
    if (script.failAt == name) {
        platform::setError(error, probeError(name));
        return false;
    }
    return true;
}

}  // namespace

// Found by name, so in the global namespace.
OMBREL_REQUEST(ContractProbeRequest, TwoWay, BooleanResult) {
    std::shared_ptr<ProbeScript> script;
};
OMBREL_REQUEST(OneWayContractProbeRequest, OneWay) {
    std::shared_ptr<ProbeScript> script;
};
// These two requests have no handler class, which is what the test of the missing handler needs;
// do not add one.
OMBREL_REQUEST(UnhandledProbeRequest, TwoWay){};
OMBREL_REQUEST(UnhandledOneWayProbeRequest, OneWay){};

// Runs the script in all three steps of a two-way request. A step reports failure only by filling
// in the error; the bool that step() returns matters just in the handle step, where it decides on
// the result.
class ContractProbeHandler final
    : public TwoWayHandler<ContractProbeRequest, BooleanResult, HandlerSession::OwnChoice> {
  protected:
    void before(const ContractProbeRequest& request, platform::Error* error) override {
        step(*request.script, "before", error);
    }
    std::shared_ptr<BooleanResult> handleRequest(const ContractProbeRequest& request,
                                                 platform::Error* error) override {
        // The step is run before the script's other switches are looked at, so it is recorded even
        // when nothing is answered. If it passes, a result comes back; if it fails, the result is
        // null unless resultWithError asks for one beside the error.
        bool passed = step(*request.script, "handle", error);
        if (request.script->answerNothing) {
            return nullptr;
        }
        return passed || request.script->resultWithError
                   ? BooleanResult::booleanResultWithValue(true)
                   : nullptr;
    }
    void after(const ContractProbeRequest& request, platform::Error* error) override {
        step(*request.script, "after", error);
    }
};

// Overrides the after-step as well, so that a run of it would show up as "after" in the recorded
// steps; the expected list {"before", "handle"} then proves that it was not called.
class OneWayContractProbeHandler final
    : public OneWayHandler<OneWayContractProbeRequest, HandlerSession::OwnChoice> {
  public:
    // The landed after-step, which the processor never runs for one-way requests.
    void afterHandle(const std::shared_ptr<OneWayRequest>& request,
                     platform::Error* error) override {
        // The step takes the general request type, so the cast is needed to reach the script. It
        // is unchecked and relies on this handler getting only requests of its own class.
        step(*std::static_pointer_cast<OneWayContractProbeRequest>(request)->script, "after",
             error);
    }

  protected:
    void before(const OneWayContractProbeRequest& request, platform::Error* error) override {
        step(*request.script, "before", error);
    }
    void handleRequest(const OneWayContractProbeRequest& request, platform::Error* error) override {
        step(*request.script, "handle", error);
    }
};

// A business object that screens read on the main thread.
struct ProbeModel {
    std::string name;
    // Set inside the change itself, so it tells on which thread the change ran, not on which
    // thread it was posted.
    std::atomic<bool> changedOnMainThread{false};
};

OMBREL_REQUEST(ModelChangeProbeRequest, TwoWay, BooleanResult) {
    std::shared_ptr<ProbeModel> model;
};

class ModelChangeProbeHandler final
    : public TwoWayHandler<ModelChangeProbeRequest, BooleanResult, HandlerSession::OwnChoice> {
  protected:
    std::shared_ptr<BooleanResult> handleRequest(const ModelChangeProbeRequest& request,
                                                 platform::Error* /*error*/) override {
        // The lambda holds its own shared pointer to the model instead of a reference to the
        // request, so the model stays alive until the change has run, whenever that is.
        postModelChange([model = request.model] {
            model->name = "renamed";
            model->changedOnMainThread = platform::MainQueue::main()->isMainThread();
        });
        // The result is returned straight after posting, without waiting here; that the change
        // still comes before the callback is what the test checks.
        return BooleanResult::booleanResultWithValue(true);
    }
};

namespace ombrel::testing {
namespace {

// Wires the probe handlers into the core and sends requests through the messaging service, as
// other callers do. The run overloads dispatch a request and then wait for the delegate to hear of
// it.
class StepContractTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        // Handlers are looked up by name when a request is processed, so they must be registered
        // before the first run. The two unhandled requests have no entry here.
        container()
            .registerClasses<ContractProbeHandler, OneWayContractProbeHandler,
                             ModelChangeProbeHandler>();
        service = object<MessagingService>();
    }

    // The overload is chosen by the static type of the pointer, so a request held by a more
    // general type has to be cast first.
    const RecordingRequestDelegate::Outcome& run(std::shared_ptr<RequestBase> request) {
        service->processAsyncRequest(std::move(request), delegate);
        return waitForOutcome();
    }
    const RecordingRequestDelegate::Outcome& run(std::shared_ptr<OneWayRequest> request) {
        service->processAsyncOneWayRequest(std::move(request), delegate);
        return waitForOutcome();
    }
    const RecordingRequestDelegate::Outcome& waitForOutcome() {
        // The count is read after the request has been dispatched. That works because the outcome
        // is delivered on the main thread, which is busy here until runUntil lets its queue run.
        const std::size_t before = delegate->count();
        EXPECT_TRUE(runUntil([&] { return delegate->count() > before; }));
        return delegate->last();
    }

    std::shared_ptr<MessagingService> service;
    std::shared_ptr<RecordingRequestDelegate> delegate =
        std::make_shared<RecordingRequestDelegate>();
};

TEST_F(StepContractTest, TheStepsThatRunAndWhatReachesTheCaller) {
    struct Case {
        const char* what;
        bool oneWay;
        std::string failAt;
        bool resultWithError;
        std::vector<std::string> steps;
        bool succeeds;
    };
    // The fifth row, traced: the handle step records itself, sets the error and still returns a
    // result. The after-step is skipped, and the caller gets the error with no result beside it.
    const std::vector<Case> cases = {
        {"two-way, no error", false, "", false, {"before", "handle", "after"}, true},
        {"an error in the before-step stops the chain", false, "before", false, {"before"}, false},
        {"an error in the handle step skips the after-step",
         false,
         "handle",
         false,
         {"before", "handle"},
         false},
        {"a result returned with an error reaches the caller as the error alone",
         false,
         "handle",
         true,
         {"before", "handle"},
         false},
        {"an error in the after-step is the outcome",
         false,
         "after",
         false,
         {"before", "handle", "after"},
         false},
        {"one-way: the after-step never runs", true, "", false, {"before", "handle"}, true},
        {"one-way: an error in the before-step stops the chain",
         true,
         "before",
         false,
         {"before"},
         false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Each row has a fresh script, so the steps of one run cannot mix with those of another.
        auto script = std::make_shared<ProbeScript>();
        script->failAt = row.failAt;
        script->resultWithError = row.resultWithError;
        // A pointer, because the outcome is assigned in one of two branches and a reference could
        // not be bound later.
        const RecordingRequestDelegate::Outcome* outcome = nullptr;
        if (row.oneWay) {
            auto request = std::make_shared<OneWayContractProbeRequest>();
            request->script = script;
            outcome = &run(request);
        } else {
            auto request = std::make_shared<ContractProbeRequest>();
            request->script = script;
            outcome = &run(request);
        }
        EXPECT_EQ(script->steps, row.steps);
        EXPECT_TRUE(outcome->onMainThread);
        EXPECT_EQ(outcome->succeeded(), row.succeeds);
        if (row.succeeds) {
            // A successful two-way request brings a BooleanResult, a successful one-way request
            // brings none, so the presence of the result must be the opposite of oneWay.
            EXPECT_EQ(static_cast<bool>(outcome->resultAs<BooleanResult>()), !row.oneWay);
        } else {
            EXPECT_FALSE(outcome->result);
            EXPECT_EQ(outcome->error->domain, "ProbeDomain") << "the step's own error, unchanged";
            EXPECT_EQ(outcome->error->description, "failed in " + row.failAt);
        }
    }
}

TEST_F(StepContractTest, ARunWithoutAHandlerOrWithoutAnAnswerFailsWith131) {
    // The script is needed even though nothing is to fail: the handler dereferences it in every
    // step.
    auto nothing = std::make_shared<ContractProbeRequest>();
    nothing->script = std::make_shared<ProbeScript>();
    nothing->script->answerNothing = true;
    // The common base type lets one table hold both kinds of request; the loop casts each back to
    // pick the matching overload of run.
    const std::vector<std::pair<const char*, std::shared_ptr<KTBaseRequest>>> cases = {
        {"two-way without a handler", std::make_shared<UnhandledProbeRequest>()},
        {"one-way without a handler", std::make_shared<UnhandledOneWayProbeRequest>()},
        {"neither a result nor an error", nothing},
    };
    for (const auto& [what, request] : cases) {
        SCOPED_TRACE(what);
        const RecordingRequestDelegate::Outcome* outcome = nullptr;
        if (auto oneWay = std::dynamic_pointer_cast<OneWayRequest>(request)) {
            outcome = &run(oneWay);
        } else {
            outcome = &run(std::dynamic_pointer_cast<RequestBase>(request));
        }
        ASSERT_FALSE(outcome->succeeded());
        EXPECT_TRUE(outcome->error->is(RequestErrorDomain, RequestError::InternalFailure))
            << outcome->error->domain << " " << outcome->error->code;
    }
    // The handler's name is the request's with "Request" replaced by "Handler", and the log names
    // both, so that a missing registration can be found from the log alone.
    EXPECT_TRUE(
        log().contains("ERROR: Handler named: UnhandledProbeHandler not found for request named: "
                       "UnhandledProbeRequest"));
}

TEST_F(StepContractTest, AHandlersModelChangeLandsOnTheMainThreadBeforeTheCallback) {
    auto model = std::make_shared<ProbeModel>();
    model->name = "original";
    // Copies the model's name at the moment of the callback. Looking at the model after the wait
    // would not do, since a change that landed too late would then look just like one that landed
    // in time.
    struct Watcher : KTAsyncRequestDelegate {
        std::shared_ptr<ProbeModel> model;
        std::string nameAtCallback;
        void requestWithIdDidSucceedWithResult(const KTRequestIdentifier&,
                                               const std::any&) override {
            nameAtCallback = model->name;
        }
        void requestWithIdDidFailWithError(const KTRequestIdentifier&,
                                           const platform::Error&) override {}
    };
    auto watcher = std::make_shared<Watcher>();
    watcher->model = model;
    auto request = std::make_shared<ModelChangeProbeRequest>();
    request->model = model;

    service->processAsyncRequest(request, watcher);
    // The wait ends at any name, not only the right one: if the callback came before the change,
    // "original" would be recorded and the next check would fail at once instead of the wait
    // running out.
    ASSERT_TRUE(runUntil([&] { return !watcher->nameAtCallback.empty(); }));
    EXPECT_EQ(watcher->nameAtCallback, "renamed");
    EXPECT_TRUE(model->changedOnMainThread);

    // Dispatched on the main thread itself, the change is made before the answer.
    auto again = std::make_shared<ModelChangeProbeRequest>();
    again->model = std::make_shared<ProbeModel>();
    platform::Error error;
    // This call runs the request on the main thread and returns its answer directly. The queue is
    // not run between it and the checks, so a change left waiting there would not show in the
    // model yet.
    ASSERT_TRUE(service->processBaseRequest(again, &error)) << error.description;
    EXPECT_EQ(again->model->name, "renamed");
    EXPECT_TRUE(again->model->changedOnMainThread);
}

}  // namespace
}  // namespace ombrel::testing
