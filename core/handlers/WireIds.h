#pragma once

// Ids as the requests carry them: the 16 wire bytes of each id text.

#include "toolkit/KTGUID.h"

#include <optional>
#include <string>
#include <vector>

// The wire bytes of the ids' texts, in order; a text that is no id is left out.
inline std::vector<std::string> wireIdsFromTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> ids;
    for (const std::string& text : texts) {
        if (std::optional<KTGUID> id = KTGUID::guidRef(text)) {
            ids.push_back(KTGUID::dataWithGUID(*id));
        }
    }
    return ids;
}
