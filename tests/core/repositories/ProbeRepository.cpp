/*
 * Supplies the load behind ProbeProfileRepository and the manager that empties it. makeLoadRequest
 * packs the user ids, the handler sends them in one session request and builds a result value, and
 * objectsOfResult turns that value into cache objects. A closed connection reaches the manager as
 * an event and leads to a flush.
 */
#include "tests/core/repositories/ProbeRepository.h"

#include "core/connection/requests/RequestBuilder.h"
#include "responses/Response.pb.h"
#include "toolkit/KTGUID.h"

std::shared_ptr<ResponseBase> LoadProbeProfilesHandler::handle(
    const std::shared_ptr<RequestBase>& request, platform::Error* error) {
    auto load = std::static_pointer_cast<LoadProbeProfilesRequest>(request);
    std::unique_ptr<Session> session = sessionStore->openSession(error);
    // A null return reports failure; the reason is left to the error pointer passed down to
    // openSession and request.
    if (!session) {
        return nullptr;
    }
    auto answer = session->request(*RequestBuilder::loadProfiles(load->userIds),
                                   OMResponseRoot::profileLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<ProbeProfilesLoadedResult>();
    for (const OMContactProfile& profile : answer->profiles()) {
        // Profiles whose id bytes don't form a GUID are skipped, so the result can hold fewer
        // entries than were asked for.
        if (auto userId = KTGUID::guidWithData(profile.user_id())) {
            result->profiles.push_back(
                std::make_shared<ProbeProfile>(userId->string(), profile.profile().nickname()));
        }
    }
    return result;
}

std::shared_ptr<LoadProbeProfilesRequest> ProbeProfileRepository::makeLoadRequest() const {
    auto request = std::make_shared<LoadProbeProfilesRequest>();
    // Copied, so changing the repository's list later doesn't alter a request already made.
    request->userIds = userIds;
    return request;
}

KTCacheConnector::Objects ProbeProfileRepository::objectsOfResult(
    const ProbeProfilesLoadedResult& result) const {
    return Objects(result.profiles.begin(), result.profiles.end());
}

std::vector<std::string> ProbeProfileManager::followedEventTypes() const {
    // Extends the base's list, so the types it follows stay followed.
    std::vector<std::string> types = BaseManager::followedEventTypes();
    types.emplace_back(ConnectionClosedMonitorEvent::classEventType());
    return types;
}

void ProbeProfileManager::eventBus(KTEventBus& /*bus*/,
                                   const std::shared_ptr<const KTEvent>& event) {
    if (event->eventType() == ConnectionClosedMonitorEvent::classEventType()) {
        repository->flush();
    }
}
