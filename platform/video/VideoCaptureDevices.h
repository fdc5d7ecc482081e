#pragma once

#include <string>
#include <vector>

namespace platform::video {

// One camera as Video4Linux names it. `uniqueId` stays the same across runs as long
// as the camera sits on the same port; `name` is for people.
struct VideoCaptureDeviceInfo {
    std::string name;
    std::string uniqueId;
    std::string path;  // the device node
    bool connected = false;
};

// The machine's cameras: the video nodes that capture frames. A machine without
// any gives an empty list.
class VideoCaptureDevices {
  public:
    static std::vector<VideoCaptureDeviceInfo> list(const std::string& directory = "/dev");
};

// Where a camera's frames would go: started and stopped, an input that may be
// attached. It delivers no frames; the client starts no video.
class CaptureSession {
  public:
    void start() { running_ = true; }
    void stop() { running_ = false; }
    bool running() const { return running_; }
    // Whether the camera could be opened for capture now.
    static bool canAddInput(const VideoCaptureDeviceInfo& device);

  private:
    bool running_ = false;
};

// The engine's capture module that owns a capture object; it is told nothing yet.
class VideoCaptureModule {
  public:
    virtual ~VideoCaptureModule() = default;
};

}  // namespace platform::video
