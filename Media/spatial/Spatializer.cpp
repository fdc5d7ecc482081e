/*
 * Rewrites a 16-bit playout frame in place with its spatialised sound. If the context exists and
 * the sampling rate matches, process hands the frame to processBlock, which queues one block of
 * scaled input, has the derived class render it through renderHop and advance, and reads both
 * speakers back into the frame; otherwise the frame stays as it was. The constructor only picks
 * the layout, so buildSpeakers must have filled speakers_ before the first block.
 */
#include "Media/spatial/Spatializer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ombrel {

namespace {

constexpr double kFromSixteenBits = 1.0 / 32768.0;

int16_t toSixteenBits(double x) {
    if (x <= -1.0) {
        return -32768;
    }
    if (x >= 1.0) {
        return 32767;
    }
    // Truncates toward zero, so 0.5 gives 16384. An input of 1.0 would give 32768, one more than
    // fits, hence the clamp above.
    return static_cast<int16_t>(std::trunc(x * 32768.0));
}

// Runs while holder_, the first member, is initialised, so a null holder throws before later
// initialisers dereference it.
BinauralContextHolder* checked(BinauralContextHolder* holder) {
    if (holder == nullptr) {
        throw std::invalid_argument("a spatializer needs a context holder");
    }
    return holder;
}

}  // namespace

// The second entry has the lower azimuth, so buildSpeakers stores 60 before 120 and order_ becomes
// {0, 1}: left plays 60, right 120.
const std::vector<msm::PolarCoordinates> Spatializer::kLoudspeakerLayout = {{120.0, 1.3},
                                                                            {60.0, 1.3}};

Spatializer::Spatializer(BinauralContextHolder* holder)
    : holder_(checked(holder)),
      input_(BinauralContextHolder::kFFTSize, holder->blockSize()),
      block_(holder->blockSize()),
      left_(holder->blockSize()),
      right_(holder->blockSize()) {
    if (holder->loudspeakers() != 0) {
        layout_ = kLoudspeakerLayout;
    }
}

Spatializer::~Spatializer() = default;

void Spatializer::process(int, ProcessingType, int16_t* samples, size_t samplesPerChannel,
                          int samplingFrequency, bool isStereo) {
    if (holder_ == nullptr || holder_->context() == nullptr ||
        holder_->sampleRate() != static_cast<double>(samplingFrequency)) {
        return;
    }
    processBlock(samples, samplesPerChannel, isStereo);
}

void Spatializer::setPosition(double azimuth, double position) {
    azimuth_ = msm::wrapAzimuth(azimuth);
    position_ = position;
    dirty_ = true;
}

void Spatializer::setGain(float gain) {
    gain_ = gain;
    dirty_ = true;
}

// With gain 1, position 0.5 gives 1.5 and 1.0 gives 133 - 360 + 372 - 131 = 14. The gain
// multiplies after the cap, so a gain above 1 can exceed kMaximumDistance.
double Spatializer::distance() {
    if (dirty_) {
        const double p = position_;
        double v = 3.0 * p;
        if (p < 0.25) {
            v = 0.75;
        } else if (p > 0.75) {
            v = 133.0 * p * p * p - 360.0 * p * p + 372.0 * p - 131.0;
        }
        v = std::min(v, kMaximumDistance);
        cachedDistance_ = static_cast<double>(gain_) * v;
        dirty_ = false;
    }
    return cachedDistance_;
}

void Spatializer::processBlock(int16_t* samples, size_t samplesPerChannel, bool isStereo) {
    const uint64_t block = block_.size();
    // A frame longer than the holder's block is spatialised up to one block.
    const uint64_t n = std::min<uint64_t>(samplesPerChannel, block);
    const size_t stride = isStereo ? 2 : 1;
    double* at = input_.appendBlock();
    for (uint64_t i = 0; i < block; ++i) {
        // Stereo input contributes its first channel only; a short frame is padded with zeros so
        // the queue still gains a whole block.
        at[i] = i < n ? samples[i * stride] * kFromSixteenBits : 0.0;
    }
    for (int round = 0; round < holder_->roundsPerBlock(); ++round) {
        renderHop();
        advance();
    }
    // Speakers that are not ready yet give silence, not the previous block.
    left_.fill(0.0);
    right_.fill(0.0);
    for (auto [index, out] : {std::pair{order_[0], &left_}, std::pair{order_[1], &right_}}) {
        if (speakers_[index]->canRead(block)) {
            speakers_[index]->readOutput(*out);
        }
    }
    for (uint64_t i = 0; i < n; ++i) {
        if (isStereo) {
            samples[2 * i] = toSixteenBits(left_[i]);
            samples[2 * i + 1] = toSixteenBits(right_[i]);
        } else {
            // A mono frame has room for one channel: it gets both ears mixed.
            samples[i] = toSixteenBits(0.5 * (left_[i] + right_[i]));
        }
    }
}

}  // namespace ombrel
