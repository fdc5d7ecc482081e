#pragma once

#include "platform/video/VideoCaptureDevices.h"

#include <cstdint>
#include <vector>

// Lists the cameras for the engine's video-capture module. Statuses: 0 success,
// -1 failure.
class VideoCaptureMacQTKitInfoObjC {
  public:
    VideoCaptureMacQTKitInfoObjC();

    // Refreshes the list first.
    std::int32_t getCaptureDeviceCount();
    // Copies the camera's name and unique id, each with a terminator, into the
    // buffers; a text that does not fit leaves its buffer zeroed and gives -1. The
    // product id is not known and not written.
    int getDeviceNamesFromIndex(std::uint32_t index, char* name, std::uint32_t nameLength,
                                char* uniqueId, std::uint32_t uniqueIdLength, char* productId,
                                std::uint32_t productIdLength);
    int displayCaptureSettingsDialogBoxWithDevice(const char* device, const char* title,
                                                  void* parentWindow, std::uint32_t x,
                                                  std::uint32_t y);

  private:
    void refresh();

    bool supported_ = true;
    std::vector<platform::video::VideoCaptureDeviceInfo> captureDevices_;
    std::int32_t captureDeviceCount_ = 0;
};
