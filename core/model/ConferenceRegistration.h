#pragma once

#include "platform/di/Container.h"

// The conference model's list of the composition root (registerCore): the
// conferences, their descriptions and settings, the audio service their media
// starts with, and, unless the start-up gave the core its media engine first
// (registerConferenceMedia), a media factory that makes no media.
void registerConferenceClasses(platform::di::Container& container);
