/*
 * Holds the state behind camera selection: a cached device list, the chosen device, the requested
 * format and the running flag. The chosen name and id live in fixed buffers inside the object, so
 * their accessors can return plain C strings without allocating.
 */
#pragma once

#include "platform/video/VideoCaptureDevices.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Selects a camera and runs a capture session for the engine's video-capture
// module. The session has no input attached and delivers no frames: the client
// sends audio only.
class VideoCaptureMacQTKitObjC {
  public:
    // Buffer size in bytes including the terminator.
    static constexpr std::size_t kTextSize = 1024;
    static constexpr std::int32_t kDefaultFrameRate = 30;
    static constexpr std::int32_t kDefaultFrameWidth = 352;
    static constexpr std::int32_t kDefaultFrameHeight = 288;

    VideoCaptureMacQTKitObjC();
    ~VideoCaptureMacQTKitObjC();
    // The destructor stops the session, so each object must be the sole holder of its own; the
    // mutex could not be copied either.
    VideoCaptureMacQTKitObjC(const VideoCaptureMacQTKitObjC&) = delete;
    VideoCaptureMacQTKitObjC& operator=(const VideoCaptureMacQTKitObjC&) = delete;

    bool initializeVideoCapture() { return true; }
    void registerOwner(std::weak_ptr<platform::video::VideoCaptureModule> owner);
    // `uniqueId` is NUL-terminated UTF-8; YES when the camera is selected.
    bool setCaptureDeviceById(const char* uniqueId);
    // Height comes before width. Both have the same type, so swapped arguments compile without a
    // warning.
    int setCaptureHeight(std::int32_t height, std::int32_t width, std::int32_t frameRate);
    int startCapture();
    int stopCapture();
    void getCaptureDevices();

    bool capturing() const { return capturing_; }
    std::int32_t frameRate() const { return frameRate_; }
    std::int32_t frameWidth() const { return frameWidth_; }
    std::int32_t frameHeight() const { return frameHeight_; }
    // Points into the object: empty until a camera matches, overwritten in place by the next
    // match, and invalid once the object is gone.
    const char* deviceName() const { return deviceName_; }
    const char* deviceUniqueId() const { return deviceUniqueId_; }

  private:
    bool capturing_ = false;
    std::int32_t frameRate_ = kDefaultFrameRate;
    std::int32_t frameWidth_ = kDefaultFrameWidth;
    std::int32_t frameHeight_ = kDefaultFrameHeight;
    std::mutex ownerMutex_;
    // Weak, so registering an owner does not keep it alive.
    std::weak_ptr<platform::video::VideoCaptureModule> owner_;
    platform::video::CaptureSession session_;
    // Empty until a connected camera has been selected.
    std::optional<platform::video::VideoCaptureDeviceInfo> deviceInput_;
    std::vector<platform::video::VideoCaptureDeviceInfo> captureDevices_;
    std::int32_t captureDeviceCount_ = 0;
    char deviceName_[kTextSize] = {};
    char deviceUniqueId_[kTextSize] = {};
};
