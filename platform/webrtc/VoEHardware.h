#pragma once

#include "platform/webrtc/VoiceEngineTypes.h"

namespace platform::webrtc {

// Audio devices as the engine lists them: index 0 is the system default, under a
// name beginning "default (", followed by every device of the device module in its
// order. Names and unique ids are NUL-terminated UTF-8 of at most 127 bytes.
class VoEHardware {
  public:
    virtual ~VoEHardware() = default;

    virtual int GetNumOfRecordingDevices(int& devices) = 0;
    virtual int GetNumOfPlayoutDevices(int& devices) = 0;
    virtual int GetRecordingDeviceName(int index, char strNameUTF8[128], char strGuidUTF8[128]) = 0;
    virtual int GetPlayoutDeviceName(int index, char strNameUTF8[128], char strGuidUTF8[128]) = 0;
    // Index 0 follows the system default; -1 for an index out of the list.
    virtual int SetRecordingDevice(int index, StereoChannel recordingChannel = kStereoBoth) = 0;
    virtual int SetPlayoutDevice(int index) = 0;
    virtual int PlayoutSampleRate(int& samplesPerSec) const = 0;
    virtual int RecordingSampleRate(int& samplesPerSec) const = 0;
};

}  // namespace platform::webrtc
