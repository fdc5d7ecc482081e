#pragma once

#include "Media/api/MediaEngineSettings.h"
#include "core/model/AudioSession.h"

// The audio session's media in the client: a MediaAPI per start, for the local
// user with the audio service's settings, over what the client core's engine
// settings name (the device, the candidates' interfaces, the time-outs).
AudioSession::MediaMaker mediaAPIMaker(MediaEngineSettings engine);
