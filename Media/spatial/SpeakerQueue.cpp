/*
 * Overlap-adds frames into a speaker's output and hands finished samples out from the front;
 * reading shifts the rest down, so index 0 stays the next sample to play.
 */
#include "Media/spatial/SpeakerQueue.h"

#include <algorithm>

namespace msm {

void SpeakerQueue::extendTo(uint64_t count) {
    if (size_ >= count) {
        return;
    }
    if (buffer_.size() < count) {
        buffer_.resize(count);
    }
    std::fill(buffer_.data() + size_, buffer_.data() + count, 0.0);
    size_ = count;
}

void SpeakerQueue::pushReadySilence(uint64_t count) {
    extendTo(size_ + count);
    ready_ += count;
}

// With count 8 and advance 4, the first frame fills 0 to 7 and makes 4 samples final; the second
// adds onto 4 to 7 and extends the queue to 12.
void SpeakerQueue::addFrame(const double* frame, uint64_t count, uint64_t advance) {
    extendTo(ready_ + count);
    double* at = buffer_.data() + ready_;
    for (uint64_t n = 0; n < count; ++n) {
        at[n] += frame[n];
    }
    ready_ += advance;
}

void SpeakerQueue::padTo(uint64_t count) {
    if (ready_ < count) {
        extendTo(count);
        ready_ = count;
    }
}

void SpeakerQueue::drop(uint64_t n) {
    n = std::min(n, size_);
    double* data = buffer_.data();
    std::copy(data + n, data + size_, data);
    std::fill(data + size_ - n, data + size_, 0.0);
    size_ -= n;
    ready_ = ready_ > n ? ready_ - n : 0;
}

// The caller checks canRead(n) first: the copy itself is not limited to the ready samples.
void SpeakerQueue::read(double* out, uint64_t n) {
    std::copy_n(buffer_.data(), n, out);
    drop(n);
}

void SpeakerQueue::read(float* out, uint64_t n) {
    const double* data = buffer_.data();
    for (uint64_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(data[i]);
    }
    drop(n);
}

}  // namespace msm
