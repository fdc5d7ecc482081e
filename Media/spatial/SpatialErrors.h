#pragma once

// The failure texts of the spatial engine, each declared once here. Its operations
// keep their own signatures: they answer false and fill a std::string& message,
// one of these texts (followed by the offending value where it has one).
namespace msm {

inline constexpr const char* kOneSpeakerError = "Unable to work with only one speaker.";
inline constexpr const char* kAzimuthOutOfRangeError =
    "Speaker azimuth outside -180 to 180 degrees: ";
inline constexpr const char* kSameAzimuthError = "At least two speakers have the same azimuth: ";

}  // namespace msm
