/*
 * Gathers the captured log lines and the contents of the regular files under a folder into one
 * list of named texts, then looks for each secret in each text. Both sides are lower-cased before
 * the comparison.
 */
#pragma once

#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ombrel::testing {

// The check that ends the log-in scenarios: no secret (in any letter case) stands in
// a captured log line or in any file under a test's folder.
inline void expectNoSecretInLogOrFiles(const std::set<std::string>& secrets,
                                       const platform::log::CaptureSink& log,
                                       const std::filesystem::path& folder) {
    // Takes its argument by value, so the original text stays as it was for the failure message.
    auto lowerCase = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    std::vector<std::pair<std::string, std::string>> places;  // where, what
    for (const auto& line : log.lines()) {
        // The tag is joined to the text, so a secret in the tag is found too.
        places.emplace_back("log line of " + line.tag, line.tag + " " + line.text);
    }
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
        if (file.is_regular_file()) {
            // Binary mode keeps the bytes as they are on disk.
            std::ifstream in(file.path(), std::ios::binary);
            places.emplace_back(
                file.path().string(),
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
    }
    for (const auto& [where, what] : places) {
        const std::string text = lowerCase(what);
        for (const auto& secret : secrets) {
            // EXPECT rather than ASSERT, so one run reports all the places. An empty secret would
            // match at position 0 of every text.
            EXPECT_EQ(text.find(lowerCase(secret)), std::string::npos)
                << "a secret stands in " << where << ": " << what;
        }
    }
}

}  // namespace ombrel::testing
