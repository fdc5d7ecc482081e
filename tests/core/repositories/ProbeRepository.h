#pragma once

// A repository of the tests over a real load from the stand-in: the profiles of a
// list of users, loaded with one LoadProfile request on the main session. The real
// repositories and their load handlers come with the model.

#include "core/connection/events/ConnectionClosedMonitorEvent.h"
#include "core/connection/requests/RequestHandler.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/managers/BaseManager.h"
#include "core/repositories/BaseRepository.h"
#include "core/requests/RequestRecord.h"
#include "core/requests/ResultValue.h"
#include "toolkit/KTBusinessObject.h"

#include <memory>
#include <string>
#include <vector>

// A user's profile, keyed by the user id's text.
#define PROBE_PROFILE_PROPERTIES(X) X(std::string, nickname, Nickname)
class ProbeProfile : public KTBusinessObject {
    KT_BUSINESS_OBJECT(ProbeProfile, KTBusinessObject, PROBE_PROFILE_PROPERTIES)

  public:
    ProbeProfile(const std::string& userId, std::string nickname) {
        setIdentifier(userId);
        nickname_ = std::move(nickname);
    }
};

// Found by name, so in the global namespace.
OMBREL_REQUEST(LoadProbeProfilesRequest, TwoWay) {
    std::vector<std::string> userIds;  // 16 wire bytes each
};

OMBREL_RESULT(ProbeProfilesLoadedResult) {
    std::vector<std::shared_ptr<ProbeProfile>> profiles;
};

class LoadProbeProfilesHandler : public RequestHandler {
  public:
    static void declareInjections(platform::di::Injections<LoadProbeProfilesHandler>& in) {
        in.property("sessionStore", &LoadProbeProfilesHandler::sessionStore);
    }
    std::shared_ptr<ResponseBase> handle(const std::shared_ptr<RequestBase>& request,
                                         platform::Error* error) override;

    std::shared_ptr<SessionStore> sessionStore;
};

// Holds the profiles of `userIds`; its callers receive the result value.
class ProbeProfileRepository
    : public LoadingRepository<LoadProbeProfilesRequest, ProbeProfilesLoadedResult> {
  public:
    std::string description() const override { return "<ProbeProfileRepository>"; }

    std::vector<std::string> userIds;

  protected:
    std::shared_ptr<LoadProbeProfilesRequest> makeLoadRequest() const override;
    Objects objectsOfResult(const ProbeProfilesLoadedResult& result) const override;
};

// Empties the repository when the main connection closes, as the model's managers do.
class ProbeProfileManager : public BaseManager {
  public:
    static void declareInjections(platform::di::Injections<ProbeProfileManager>& in) {
        in.inherit<BaseManager>();
        in.property("repository", &ProbeProfileManager::repository);
    }
    std::vector<std::string> followedEventTypes() const override;
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    std::shared_ptr<ProbeProfileRepository> repository;
};
