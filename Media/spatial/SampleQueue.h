#pragma once

#include "Media/spatial/Vector.h"

#include <cstdint>

namespace msm {

// A mono input queue: samples [0, fill) wait to be framed. It starts with
// N + N/2 - block zeros, so that the first pushed block completes a frame, and
// grows only when a block would not fit, to exactly the length needed.
class SampleQueue {
  public:
    SampleQueue(uint64_t fftSize, uint64_t blockSize);

    uint64_t fill() const { return fill_; }
    uint64_t capacity() const { return buffer_.size(); }
    const double* samples() const { return buffer_.data(); }

    // Makes room for one more block at the end and returns where it starts.
    double* appendBlock();
    // Removes the first n samples.
    void consume(uint64_t n);

  private:
    Vector<double> buffer_;
    uint64_t fill_;
    uint64_t blockSize_;
};

}  // namespace msm
