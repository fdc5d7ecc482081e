#pragma once

#include "core/model/Conference.h"

// The one demonstration conference, with its demo participant. Keyed by
// "DemoConf" whatever its id.
class DemoConference : public Conference {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    static constexpr const char* kDemoConferenceIdentifier = "DemoConf";
    static std::string demoConferenceIdentifier() { return kDemoConferenceIdentifier; }

    // Fills `conference` (a new one from the container) with the response's id and
    // manager; a demo conference has no token and no description.
    static std::shared_ptr<DemoConference> conferenceFromCreatedDemoConferenceProtocol(
        const OMDemoConferenceCreatedResponse& message, std::shared_ptr<DemoConference> conference);

    KTIdentifierValue identifier() override;

    void leave(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) override;
    // The demo participant: on the air, of the demo kind, stored under its id
    // (replacing one of the same id); reports "users", then "users_Join". Its audio
    // source comes with its answer.
    void addDemoUserProfile(const std::shared_ptr<ShortProfile>& profile);

    std::string description() override;
};
