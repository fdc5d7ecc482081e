/*
 * Shared steps around a log-in request: a version gate that can stop it, a presence update on its
 * session, and the conversion of its answer into a LoggedInResult. The functions keep no state of
 * their own; session, executor, manifest and clock are lent by the caller for the call. Failures
 * travel through the error argument, and the two functions that return something also answer false
 * or null then.
 */
#include "core/handlers/LogInSteps.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/handlers/HandlerErrors.h"
#include "core/model/PresenceType.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ValueResults.h"
#include "toolkit/KTGUID.h"

namespace LogInSteps {

namespace {

constexpr std::int32_t kAvailable = 1;

}  // namespace

bool checkVersions(ManifestService& manifest, RequestExecutor& executor, platform::Error* error) {
    if (!manifest.checkManifestVersion()) {
        platform::setError(error, loginVersionError(LoginVersionError::ApplicationTooOld,
                                                    "the application is older than the minimal "
                                                    "version"));
        return false;
    }
    // The dispatch reports into a local error, so the test below does not depend on what the
    // caller's error already held.
    platform::Error failure;
    std::shared_ptr<ResponseBase> checked =
        executor.dispatchBase(std::make_shared<CheckProtocolVersionRequest>(), &failure);
    if (failure.isSet()) {
        platform::setError(error, std::move(failure));
        return false;
    }
    // The cast gives null for a missing answer and for one of another type, so both end in the
    // same error as an answer of false.
    auto answer = std::dynamic_pointer_cast<BooleanResult>(checked);
    if (!answer || !answer->value) {
        platform::setError(error, loginVersionError(LoginVersionError::NoSessionServer,
                                                    "the version check named no session "
                                                    "server"));
        return false;
    }
    return true;
}

void setPresenceAvailable(Session& session, TimerServicing& serverClock, platform::Error* error) {
    session.request(
        *RequestBuilder::updatePresence(PresenceType::toPresenceStatus(kAvailable), serverClock),
        error);
}

std::shared_ptr<LoggedInResult> resultOf(const OMLoggedInResponse& answer, platform::Error* error) {
    std::optional<KTGUID> userId = KTGUID::guidWithData(answer.user_id());
    std::optional<KTGUID> sessionId = KTGUID::guidWithData(answer.session_id());
    // One unreadable id is enough to refuse the answer, so a returned result has both ids set.
    if (!userId || !sessionId) {
        platform::setError(error, requestError(RequestError::UnexpectedResponse,
                                               "the log-in answer carries no user or session id"));
        return nullptr;
    }
    auto result = std::make_shared<LoggedInResult>();
    result->userID = userId;
    result->sessionID = sessionId;
    result->firstLogin = answer.first_login();
    return result;
}

}  // namespace LogInSteps
