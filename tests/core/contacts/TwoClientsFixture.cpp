/*
 * Logs bob in over a session opened from his own container's store: the host is set first, then
 * the session is opened and the login sent, and a failure of either step gives false.
 */
#include "tests/core/contacts/TwoClientsFixture.h"

#include "core/connection/requests/RequestBuilder.h"
#include "responses/Response.pb.h"
#include "tests/server/TestClient.h"

namespace ombrel::testing {

bool TwoClientsFixture::logInBob(platform::Error* error) {
    auto store = bobCore_.object<SessionStore>();
    store->setServerHost(sessionSettings.defaultHostAddress);
    std::unique_ptr<Session> session = store->openSession(error);
    if (!session) {
        return false;
    }
    auto answer = session->request(
        *RequestBuilder::login(kBobLogin, TestClient::sha1(kBobPassword), "", "", "en_US", "UTC"),
        OMResponseRoot::loggedInResponse(), error);
    return answer != nullptr;
}

}  // namespace ombrel::testing
