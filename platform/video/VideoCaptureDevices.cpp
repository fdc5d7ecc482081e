/*
 * Lists the capture nodes of a directory by opening each candidate, asking its driver what it can
 * do and keeping those that capture video. Each probe holds its descriptor in a scoped owner, so
 * an early continue closes it too. canAddInput repeats only the open, so its answer holds just for
 * that moment.
 */
#include "platform/video/VideoCaptureDevices.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform::video {
namespace {

class FileDescriptor {
  public:
    explicit FileDescriptor(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The driver's fields are fixed arrays; strnlen stops at the first zero byte, or at the end of the
// array if there is none.
std::string text(const unsigned char* bytes, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes),
                       strnlen(reinterpret_cast<const char*>(bytes), size));
}

}  // namespace

std::vector<VideoCaptureDeviceInfo> VideoCaptureDevices::list(const std::string& directory) {
    std::vector<VideoCaptureDeviceInfo> devices;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) != 0) {
            continue;
        }
        FileDescriptor fd(entry.path().string());
        v4l2_capability capability{};
        if (fd.get() < 0 || ::ioctl(fd.get(), VIDIOC_QUERYCAP, &capability) != 0) {
            continue;
        }
        // capabilities covers the whole physical device, device_caps this node alone. One camera
        // may expose a capture node and a metadata node, and only device_caps tells them apart.
        std::uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0
                                 ? capability.device_caps
                                 : capability.capabilities;
        if ((caps & V4L2_CAP_VIDEO_CAPTURE) == 0) {
            continue;  // metadata nodes and outputs
        }
        VideoCaptureDeviceInfo device;
        device.name = text(capability.card, sizeof capability.card);
        // The node name separates several capture nodes on one bus: "usb-1" and video0 give
        // "usb-1:video0".
        device.uniqueId = text(capability.bus_info, sizeof capability.bus_info) + ":" + name;
        device.path = entry.path().string();
        device.connected = true;
        devices.push_back(std::move(device));
    }
    // Directory order is unspecified. Paths compare as text, so /dev/video10 comes before
    // /dev/video2.
    std::sort(devices.begin(), devices.end(),
              [](const auto& a, const auto& b) { return a.path < b.path; });
    return devices;
}

bool CaptureSession::canAddInput(const VideoCaptureDeviceInfo& device) {
    FileDescriptor fd(device.path);
    return fd.get() >= 0;
}

}  // namespace platform::video
