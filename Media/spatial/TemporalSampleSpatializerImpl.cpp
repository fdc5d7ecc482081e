/*
 * Mixes the queued samples of the sources into the speakers one frame at a time. In each cycle a
 * source with a full frame is attenuated, scaled for two ears or panned over a pair, and added to
 * the speakers' sums; only after the last source are the speakers flushed. Sources keep their
 * gains between frames and recompute them when the position changes. The unchecked downcasts rely
 * on contexts, sources, speakers and pairs being of the temporal kind, as the factory methods here
 * make them.
 */
#include "Media/spatial/TemporalSampleSpatializerImpl.h"

#include "Media/spatial/TemporalSpeaker.h"
#include "Media/spatial/TemporalSpeakerPair.h"

#include <algorithm>

namespace msm {

// ---- TemporalSource

TemporalSampleSpatializerImpl::TemporalSource::TemporalSource(
    const TemporalBinauralContext* context)
    : Source(context),
      temporalContext_(context),
      frame_(context->fftSize()),
      outputA_(context->fftSize()),
      outputB_(context->fftSize()) {}

std::unique_ptr<SampleSpatializerImpl::Source>
TemporalSampleSpatializerImpl::TemporalSource::clone() const {
    // Plain new, because std::make_unique cannot reach the private copy constructor.
    return std::unique_ptr<Source>(new TemporalSource(*this));
}

// Reads N samples without checking or consuming them; renderSource does both. At or within the
// minimum distance the samples stay unscaled. The cached gain depends on the distance alone, so a
// later change to the context's absorption would go unnoticed.
const Vector<double>& TemporalSampleSpatializerImpl::TemporalSource::attenuatedFrame() {
    std::copy_n(samples(), frame_.size(), frame_.data());
    if (distance() > temporalContext_->minimumDistance()) {
        if (distance() != cachedDistance_) {
            distanceGain_ = distanceGain(*temporalContext_, distance());
            cachedDistance_ = distance();
        }
        for (auto& sample : frame_) {
            sample *= distanceGain_;
        }
    }
    return frame_;
}

// Works on frame_ as attenuatedFrame left it, so that must run first for each frame.
void TemporalSampleSpatializerImpl::TemporalSource::scaleForEars() {
    if (azimuth() != cachedAzimuth_) {
        const EarGains gains = earGains(*temporalContext_, azimuth());
        gainA_ = gains.right;
        gainB_ = gains.left;
        cachedAzimuth_ = azimuth();
    }
    for (uint64_t i = 0; i < frame_.size(); ++i) {
        outputA_[i] = gainA_ * frame_[i];
        outputB_[i] = gainB_ * frame_[i];
    }
}

// ---- Implementation

TemporalSampleSpatializerImpl::TemporalSampleSpatializerImpl(uint64_t blockSize, uint64_t fftSize,
                                                             double sampleRate)
    : SampleSpatializerImpl(std::make_shared<TemporalBinauralContext>(
          blockSize, fftSize, AtmosphericAbsorption::kISO, sampleRate, kTemperature, kPressure,
          kHumidity)) {
    // A block of 1024 with N = 256 takes 4 cycles; a frame as long as the block or longer takes
    // one. The division is exact only when the block is a multiple of N.
    if (fftSize != 0 && fftSize < blockSize) {
        iterations_ = blockSize / fftSize;
    }
}

const TemporalBinauralContext& TemporalSampleSpatializerImpl::temporalContext() const {
    return static_cast<const TemporalBinauralContext&>(*context_);
}

TemporalSpeaker& TemporalSampleSpatializerImpl::temporalSpeaker(size_t index) const {
    return static_cast<TemporalSpeaker&>(*speakers_[index]);
}

std::unique_ptr<SampleSpatializerImpl::Source> TemporalSampleSpatializerImpl::newSource(
    const BinauralContext* context) {
    return std::make_unique<TemporalSource>(static_cast<const TemporalBinauralContext*>(context));
}

std::unique_ptr<SpeakerPair> TemporalSampleSpatializerImpl::newSpeakerPair(Speaker* first,
                                                                           Speaker* second) {
    return std::make_unique<TemporalSpeakerPair>(first, second, context_->fftSize());
}

std::unique_ptr<Speaker> TemporalSampleSpatializerImpl::newSpeaker(const BinauralContext* context,
                                                                   double azimuth,
                                                                   double distance) {
    return std::make_unique<TemporalSpeaker>(static_cast<const TemporalBinauralContext*>(context),
                                             azimuth, distance);
}

void TemporalSampleSpatializerImpl::renderSource(TemporalSource& source) {
    const uint64_t n = context_->fftSize();
    // A source short of a full frame adds nothing this cycle and keeps its samples for a later
    // one.
    if (source.fill() < n) {
        return;
    }
    const Vector<double>& frame = source.attenuatedFrame();
    if (binaural_) {
        source.scaleForEars();
        // Speaker 0 is the left ear and speaker 1 the right, hence B before A.
        temporalSpeaker(0).accumulate(source.outputB());
        temporalSpeaker(1).accumulate(source.outputA());
    } else if (auto* pair = static_cast<TemporalSpeakerPair*>(pairFor(source.azimuth()))) {
        auto& first = static_cast<TemporalSpeaker&>(*pair->first());
        auto& second = static_cast<TemporalSpeaker&>(*pair->second());
        const double azimuth = toDegrees(source.azimuth());
        // A source in line with one speaker goes to it whole, without the pair's gains. The
        // comparison is exact, so the slightest difference in degrees leads to panning.
        if (azimuth == first.azimuth()) {
            first.accumulate(frame);
        } else if (azimuth == second.azimuth()) {
            second.accumulate(frame);
        } else {
            pair->apply(frame, source.azimuth());
            second.accumulate(pair->outputA());
            first.accumulate(pair->outputB());
        }
    }
    // Reached even when no pair was found, so the source still advances in step with the others.
    source.consume(n);
}

void TemporalSampleSpatializerImpl::flushSpeakers() {
    for (size_t i = 0; i < speakers_.size(); ++i) {
        // flush must come first: clear resets the content flag, and flush would then only pad the
        // queue.
        temporalSpeaker(i).flush();
        temporalSpeaker(i).clear();
    }
}

void TemporalSampleSpatializerImpl::process() {
    restoreEarsIfNeeded();
    for (uint64_t i = 0; i < iterations_; ++i) {
        // All sources must be added before the flush, so that their sum forms a single frame.
        for (auto& entry : sources_) {
            renderSource(static_cast<TemporalSource&>(*entry.second));
        }
        flushSpeakers();
    }
}

void TemporalSampleSpatializerImpl::processSource(uint64_t) {}

}  // namespace msm
