/*
 * Stands in for the media engine by returning no media and logging a warning each time.
 */
#include "core/model/ConferenceMediaFactory.h"

#include "platform/log/Log.h"

std::shared_ptr<ConferenceMedia> NoConferenceMediaFactory::makeMedia(
    const std::string& /*localUserId*/, const std::shared_ptr<AudioSettings>& /*settings*/) {
    platform::log::warning("AUDIO", "This client core has no media engine: no conference media");
    return nullptr;
}
