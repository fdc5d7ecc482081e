/*
 * Connects the conference code to the media engine by two routes: a maker function for the audio
 * session and a factory bound in the container. Both end in MediaAPI::create.
 */
#include "core/model/MediaAPIMaker.h"

#include "Media/api/MediaAPI.h"

AudioSession::MediaMaker mediaAPIMaker(MediaEngineSettings engine) {
    // The maker owns its copy of the settings, so later changes to the caller's object do not
    // reach it.
    return [engine = std::move(engine)](const std::string& localUserId,
                                        const std::shared_ptr<AudioSettings>& settings) {
        return std::static_pointer_cast<ConferenceMedia>(
            MediaAPI::create(localUserId, settings, engine));
    };
}

std::shared_ptr<ConferenceMedia> MediaAPIFactory::makeMedia(
    const std::string& localUserId, const std::shared_ptr<AudioSettings>& settings) {
    // Read at each call; without injected settings the defaults apply.
    return MediaAPI::create(localUserId, settings,
                            mediaEngineSettings ? *mediaEngineSettings : MediaEngineSettings{});
}

void registerConferenceMedia(platform::di::Container& container) {
    container.registerClass<MediaEngineSettings>(platform::di::Scope::Shared);
    container.registerClasses<MediaAPIFactory>();
    container.bind<ConferenceMediaFactory, MediaAPIFactory>();
}
