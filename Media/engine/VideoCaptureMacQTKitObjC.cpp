/*
 * Selects a camera by unique id and starts or stops the session. Selection searches the device
 * list cached by the constructor, so a camera that appears later is not found until
 * getCaptureDevices runs again. Size and frame rate are stored and read back but do not reach the
 * session. The mutex covers the owner pointer alone, so calls that touch the other members must
 * not overlap.
 */
#include "Media/engine/VideoCaptureMacQTKitObjC.h"

#include <cstring>

namespace {

// Keeps at most 1023 bytes: the buffer is zeroed first, so the last byte stays a terminator and no
// rest of an earlier, longer text remains. The cut counts bytes and can split a UTF-8 character.
void copyCut(const std::string& text, char (&out)[VideoCaptureMacQTKitObjC::kTextSize]) {
    std::memset(out, 0, sizeof out);
    std::memcpy(out, text.data(), std::min(text.size(), sizeof out - 1));
}

}  // namespace

VideoCaptureMacQTKitObjC::VideoCaptureMacQTKitObjC() {
    getCaptureDevices();
}

VideoCaptureMacQTKitObjC::~VideoCaptureMacQTKitObjC() {
    session_.stop();
}

void VideoCaptureMacQTKitObjC::registerOwner(
    std::weak_ptr<platform::video::VideoCaptureModule> owner) {
    std::lock_guard lock(ownerMutex_);
    owner_ = std::move(owner);
}

bool VideoCaptureMacQTKitObjC::setCaptureDeviceById(const char* uniqueId) {
    if (uniqueId == nullptr || uniqueId[0] == '\0') {
        return false;
    }
    // The scan for the terminator ends after 1024 bytes. The listed ids are cut to the same length
    // before they are compared.
    const std::string wanted(uniqueId, strnlen(uniqueId, kTextSize));
    if (wanted == deviceUniqueId_) {
        return true;
    }
    if (captureDevices_.empty()) {
        return false;
    }
    for (const auto& device : captureDevices_) {
        if (device.uniqueId.substr(0, kTextSize) != wanted) {
            continue;
        }
        copyCut(device.name, deviceName_);
        copyCut(device.uniqueId, deviceUniqueId_);
        if (!device.connected) {
            return false;
        }
        // Reached for a connected match alone, so a failed selection leaves the previous input in
        // place.
        deviceInput_ = device;
        // As the session would take it; it is not attached.
        return platform::video::CaptureSession::canAddInput(device);
    }
    return false;
}

int VideoCaptureMacQTKitObjC::setCaptureHeight(std::int32_t height, std::int32_t width,
                                               std::int32_t frameRate) {
    // The session has no frame output, so there is no pixel format to apply these to.
    frameHeight_ = height;
    frameWidth_ = width;
    frameRate_ = frameRate;
    return 0;
}

int VideoCaptureMacQTKitObjC::startCapture() {
    // The flag makes a repeated start a no-op that still returns 0; stopCapture mirrors this.
    if (!capturing_) {
        session_.start();
        capturing_ = true;
    }
    return 0;
}

int VideoCaptureMacQTKitObjC::stopCapture() {
    if (capturing_) {
        session_.stop();
        capturing_ = false;
    }
    return 0;
}

void VideoCaptureMacQTKitObjC::getCaptureDevices() {
    captureDevices_ = platform::video::VideoCaptureDevices::list();
    captureDeviceCount_ = static_cast<std::int32_t>(captureDevices_.size());
}
