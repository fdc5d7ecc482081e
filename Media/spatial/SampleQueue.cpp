/*
 * Keeps the waiting samples contiguous at the front of one buffer: blocks join at the end, and
 * consuming shifts the remainder down.
 */
#include "Media/spatial/SampleQueue.h"

#include <algorithm>

namespace msm {

SampleQueue::SampleQueue(uint64_t fftSize, uint64_t blockSize)
    : buffer_(2 * fftSize), fill_(0), blockSize_(blockSize) {
    const uint64_t preRoll = fftSize + fftSize / 2;
    // For N = 512 and a block of 160 this is 768 - 160 = 608 zeros; a block of 768 or more starts
    // empty.
    fill_ = preRoll > blockSize ? preRoll - blockSize : 0;
    if (buffer_.size() < fill_) {
        buffer_.resize(fill_);
    }
}

double* SampleQueue::appendBlock() {
    const uint64_t at = fill_;
    fill_ += blockSize_;
    if (buffer_.size() < fill_) {
        buffer_.resize(fill_);
    }
    return buffer_.data() + at;
}

void SampleQueue::consume(uint64_t n) {
    n = std::min(n, fill_);
    double* data = buffer_.data();
    std::copy(data + n, data + fill_, data);
    fill_ -= n;
}

}  // namespace msm
