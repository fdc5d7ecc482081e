#pragma once

#include "core/services/BuildVersion.h"

#include <chrono>
#include <cstddef>
#include <string>

// Where the version manifest comes from and how far it is trusted. Tests point the
// address and the authorities at a local server and shorten the times.
struct ManifestSettings {
    std::string address = "https://www.ombrel.com/ombrel/manifest/OmbrelManifest.xml";
    // A PEM file of the authorities that may sign the manifest server's certificate;
    // empty: the system's.
    std::string certificateAuthorityFile;
    std::chrono::milliseconds fetchTimeout{60000};
    std::chrono::milliseconds imageTimeout{120000};
    // The manifest is outside input: a bigger document is not read.
    std::size_t maximumDocumentBytes = 1024 * 1024;
    std::size_t maximumImageBytes = 4 * 1024 * 1024;
    // This build's version, compared with the manifest's minimal one.
    std::string buildVersion = kOmbrelBuildVersion;
};
