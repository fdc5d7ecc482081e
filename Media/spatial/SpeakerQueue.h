#pragma once

#include "Media/spatial/Vector.h"

#include <cstdint>

namespace msm {

// A speaker's output: samples [0, ready) are final, [ready, size) hold the
// overlap tails of frames still being added. It grows only when a frame would
// not fit, and then to exactly the length needed.
class SpeakerQueue {
  public:
    explicit SpeakerQueue(uint64_t capacity) : buffer_(capacity) {}

    uint64_t size() const { return size_; }
    uint64_t ready() const { return ready_; }
    uint64_t capacity() const { return buffer_.size(); }

    // Zeros counted as final, for the head start of a speaker whose block is
    // longer than a frame.
    void pushReadySilence(uint64_t count);
    // Adds a frame at the ready position and makes `advance` samples final.
    void addFrame(const double* frame, uint64_t count, uint64_t advance);
    // Without new content the pending tail becomes final and silence follows.
    void padTo(uint64_t count);

    bool canRead(uint64_t n) const { return ready_ >= n; }
    void read(double* out, uint64_t n);
    void read(float* out, uint64_t n);

  private:
    void extendTo(uint64_t count);
    void drop(uint64_t n);

    Vector<double> buffer_;
    uint64_t size_ = 0;
    uint64_t ready_ = 0;
};

}  // namespace msm
