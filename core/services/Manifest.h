#pragma once

#include "platform/xml/XmlDictionaryReader.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The values of one version manifest, as the document gives them: an absent
// element or attribute is an absent value.
struct Manifest {
    std::optional<std::string> referralUrl;
    bool referralIsActivated = false;
    std::optional<std::string> minimalVersion;
    std::optional<std::string> currentVersion;
    std::optional<std::string> storeUrl;
    std::map<std::string, bool> networks;
    // None when the document has no "ping" ("packets") element, so the previous
    // thresholds stay.
    std::optional<std::vector<double>> pingLevels;
    std::optional<std::vector<double>> packetLostLevels;
    std::optional<std::string> referralImageUrl;

    // Reads the values out of the root element of a manifest document.
    static Manifest fromDocument(const platform::xml::XmlElement& root);
};

// The truth of a boolean text: true when it begins, after white space, a sign and
// leading zeros, with Y, y, T, t or a digit 1 to 9.
bool manifestBooleanValue(std::string_view text);

// A threshold as a plain decimal with a point, whatever the user's locale: one
// manifest grades the network alike in every country. None when the whole text
// (white space around it aside) is not a finite number.
std::optional<double> manifestDecimalValue(std::string_view text);
