/*
 * Lists the capture devices and copies a device's name and id into the caller's buffers. Lookups
 * use the list from the last refresh, made by the constructor when supported_ is set and by each
 * count, so a caller should ask for the count and then walk the indexes.
 */
#include "Media/engine/VideoCaptureMacQTKitInfoObjC.h"

#include <cstring>

namespace {

// Zeroes the buffer, then copies the text with its terminator; false when it does
// not fit (the buffer stays zeroed).
bool copyText(const std::string& text, char* out, std::uint32_t length) {
    if (out == nullptr) {
        return false;
    }
    std::memset(out, 0, length);
    // The terminator needs a byte too: a text of 4 characters fits a length of 5 but not of 4.
    if (text.size() + 1 > length) {
        return false;
    }
    std::memcpy(out, text.data(), text.size());
    return true;
}

}  // namespace

VideoCaptureMacQTKitInfoObjC::VideoCaptureMacQTKitInfoObjC() {
    if (supported_) {
        captureDeviceCount_ = 0;
        refresh();
    }
}

// Replaces the whole list, so an index obtained earlier may now mean another device.
void VideoCaptureMacQTKitInfoObjC::refresh() {
    captureDevices_ = platform::video::VideoCaptureDevices::list();
    captureDeviceCount_ = static_cast<std::int32_t>(captureDevices_.size());
}

std::int32_t VideoCaptureMacQTKitInfoObjC::getCaptureDeviceCount() {
    refresh();
    return captureDeviceCount_;
}

int VideoCaptureMacQTKitInfoObjC::getDeviceNamesFromIndex(std::uint32_t index, char* name,
                                                          std::uint32_t nameLength, char* uniqueId,
                                                          std::uint32_t uniqueIdLength, char*,
                                                          std::uint32_t) {
    // Reports success without touching the buffers.
    if (!supported_) {
        return 0;
    }
    if (index >= static_cast<std::uint32_t>(captureDeviceCount_) ||
        index >= captureDevices_.size()) {
        return -1;
    }
    const auto& device = captureDevices_[index];
    if (name != nullptr) {
        std::memset(name, 0, nameLength);
    }
    if (uniqueId != nullptr) {
        std::memset(uniqueId, 0, uniqueIdLength);
    }
    // Both copies run before the results are combined, so a name that does not fit still lets the
    // id be filled. A null buffer counts as not fitting and makes the answer -1.
    bool nameFits = copyText(device.name, name, nameLength);
    bool idFits = copyText(device.uniqueId, uniqueId, uniqueIdLength);
    return nameFits && idFits ? 0 : -1;
}

int VideoCaptureMacQTKitInfoObjC::displayCaptureSettingsDialogBoxWithDevice(const char*,
                                                                            const char*, void*,
                                                                            std::uint32_t,
                                                                            std::uint32_t) {
    return 0;
}
