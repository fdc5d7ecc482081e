#pragma once

#include <string_view>

// Whether a build may log in against the manifest's minimal version. Components
// are compared as numbers (as text only where one of the two is not a number), and
// a component the build lacks counts as 0: minimal 1.10 refuses build 1.9, minimal
// 1.2.3 refuses build 1.2. An empty minimal version allows every build.
bool buildVersionMeetsMinimal(std::string_view buildVersion, std::string_view minimalVersion);
