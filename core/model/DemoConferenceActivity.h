#pragma once

#include "core/model/ActiveConferenceActivity.h"
#include "platform/di/Container.h"

#include <memory>

// The activity of the demonstration conference: one per client core, never stored.
class DemoConferenceActivity : public ActiveConferenceActivity {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static constexpr const char* kDemoTitle = "Experience Ombrel";

    // The one demo activity of `container`'s core, titled "Experience Ombrel".
    static std::shared_ptr<DemoConferenceActivity> activityForDemoConference(
        platform::di::Container& container);

    // Starts the demonstration conference (CreateDemoConferenceRequest), whatever
    // the status.
    void switchInto(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) override;
};
