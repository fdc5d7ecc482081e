#pragma once

#include "platform/di/Container.h"

#include <memory>

namespace ombrel::ui {

// A client core for the sample screens, with their screens' classes: its server is
// nowhere (a loopback port that nothing serves), its sounds are silent, and it opens
// no browser and shows no desktop notification, so the screens show what the pages
// give them.
std::shared_ptr<platform::di::Container> makeSampleCore();

}  // namespace ombrel::ui
