#pragma once

#include "Media/api/MediaEngineSettings.h"
#include "core/model/AudioSession.h"
#include "core/model/ConferenceMediaFactory.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>

// The audio session's media in the client: a MediaAPI per start, for the local
// user with the audio service's settings, over what the client core's engine
// settings name (the device, the candidates' interfaces, the time-outs).
AudioSession::MediaMaker mediaAPIMaker(MediaEngineSettings engine);

// The media of the conferences of one client core, over the engine settings that
// core's container holds.
class MediaAPIFactory final : public ConferenceMediaFactory {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<MediaAPIFactory>& in) {
        in.property("mediaEngineSettings", &MediaAPIFactory::mediaEngineSettings);
    }

    std::shared_ptr<ConferenceMedia> makeMedia(
        const std::string& localUserId, const std::shared_ptr<AudioSettings>& settings) override;

    std::shared_ptr<MediaEngineSettings> mediaEngineSettings;
};

// Gives the core of `container` the media engine: its conferences' media become
// media APIs over the MediaEngineSettings registered there (the defaults unless a
// test or the start-up registered its own first). Called before registerCore,
// whose binding of a core without the engine then gives way.
void registerConferenceMedia(platform::di::Container& container);
