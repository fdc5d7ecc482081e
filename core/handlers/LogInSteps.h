#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/requests/TimerServicing.h"
#include "core/connection/sessions/Session.h"
#include "core/requests/AccountResults.h"
#include "core/services/ManifestService.h"
#include "platform/error/Error.h"
#include "responses/Response.pb.h"

#include <memory>

// The steps that every log-in handler takes alike (see LogInHandler).
namespace LogInSteps {

// The manifest's minimal version ("LoginVersionErrorDomain" 1025), then the
// protocol-version check through `executor`, at once on this thread (its error, or
// 1024 when it named no usable session server). True when both passed.
bool checkVersions(ManifestService& manifest, RequestExecutor& executor, platform::Error* error);

// Sets the presence to available on the log-in's session and waits for the
// acknowledgement.
void setPresenceAvailable(Session& session, TimerServicing& serverClock, platform::Error* error);

// The result of a log-in answer, network 0; none with "RequestErrorDomain" 129 when
// the answer's ids are not GUIDs.
std::shared_ptr<LoggedInResult> resultOf(const OMLoggedInResponse& answer, platform::Error* error);

}  // namespace LogInSteps
