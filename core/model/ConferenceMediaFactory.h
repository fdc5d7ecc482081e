#pragma once

#include "Media/api/ConferenceMedia.h"
#include "platform/di/Container.h"

#include <memory>
#include <string>

class AudioSettings;

// Makes the media of a conference's audio session, once per start, for the local
// user with the audio service's settings. Each client core binds its own in its
// container: the media API over that core's engine settings (registerConferenceMedia),
// or, in a core built without the media engine, NoConferenceMediaFactory.
class ConferenceMediaFactory {
  public:
    virtual ~ConferenceMediaFactory() = default;

    // None when no media can be made: the session then starts without media, and
    // every call that needs it does nothing.
    virtual std::shared_ptr<ConferenceMedia> makeMedia(
        const std::string& localUserId, const std::shared_ptr<AudioSettings>& settings) = 0;
};

// The binding of a core without the media engine: it makes no media, and says so
// in the log each time a conference's media would start.
class NoConferenceMediaFactory final : public ConferenceMediaFactory {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    std::shared_ptr<ConferenceMedia> makeMedia(
        const std::string& localUserId, const std::shared_ptr<AudioSettings>& settings) override;
};
