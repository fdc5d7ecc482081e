/*
 * Provides the activity that starts the demonstration conference; switching into it sends a
 * creation request that takes nothing from the activity itself.
 */
#include "core/model/DemoConferenceActivity.h"

#include "core/requests/ConferenceRequests.h"

const KTClassInfo& DemoConferenceActivity::classInfo() {
    static const KTClassInfo info("DemoConferenceActivity", &ActiveConferenceActivity::classInfo(),
                                  {});
    return info;
}

std::shared_ptr<DemoConferenceActivity> DemoConferenceActivity::activityForDemoConference(
    platform::di::Container& container) {
    // The class has Shared scope, so repeated calls get the same object and set the same title
    // again.
    auto activity = container.object<DemoConferenceActivity>();
    activity->setName(kDemoTitle);
    return activity;
}

void DemoConferenceActivity::switchInto(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    executor->dispatchBaseAsync(std::make_shared<CreateDemoConferenceRequest>(), delegate);
}
