#pragma once

// The conference window while it shows a conference: told when the audio route
// changes. Held weakly by the audio session.
class AudioSessionDelegate {
  public:
    virtual ~AudioSessionDelegate() = default;
    virtual void audioSessionRouteChanged(bool changed) = 0;
    virtual void audioCoreDidReset() = 0;
};
