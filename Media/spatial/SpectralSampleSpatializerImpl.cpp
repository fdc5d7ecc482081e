/*
 * Renders each source one overlapping frame at a time in the frequency domain and sums the results
 * in the speakers. process runs passes of renderAll followed by flushSpeakers; renderSource takes
 * N samples, transforms them and consumes one hop. In binaural mode the source goes through its
 * ear filters into speakers 0 and 1, in layout mode through the speaker pair around its azimuth.
 * All sources of a pass must be accumulated before the flush, so that they sound together. Filters
 * and gains are cached per source and recomputed only when its azimuth or distance changes.
 */
#include "Media/spatial/SpectralSampleSpatializerImpl.h"

#include "Media/spatial/SpectralSpeaker.h"
#include "Media/spatial/SpectralSpeakerPair.h"

namespace msm {

namespace {

std::shared_ptr<SpectralBinauralContext> makeContext(uint64_t blockSize, uint64_t fftSize,
                                                     uint64_t hop, double sampleRate) {
    auto context = std::make_shared<SpectralBinauralContext>(
        blockSize, fftSize, hop, AtmosphericAbsorption::kISO, sampleRate,
        SpectralSampleSpatializerImpl::kTemperature, SpectralSampleSpatializerImpl::kPressure,
        SpectralSampleSpatializerImpl::kHumidity);
    // A context without a transform size skips the ear tables.
    if (fftSize != 0) {
        loadEarData(*context);
    }
    return context;
}

}  // namespace

// ---- SpectralSource

SpectralSampleSpatializerImpl::SpectralSource::SpectralSource(
    const SpectralBinauralContext* context)
    : Source(context),
      spectralContext_(context),
      frameTransform_(context),
      spectrum_(context->binCount()),
      attenuated_(context->binCount()),
      distanceGains_(context->binCount()),
      filterA_(context->binCount()),
      filterB_(context->binCount()),
      outputA_(context->binCount()),
      outputB_(context->binCount()),
      rightEar_(context->binCount()),
      leftEar_(context->binCount()) {}

std::unique_ptr<SampleSpatializerImpl::Source>
SpectralSampleSpatializerImpl::SpectralSource::clone() const {
    return std::unique_ptr<Source>(new SpectralSource(*this));
}

// Call only for distances above the context's minimum, as both callers check. The exponential per
// bin is costly, so a source that stays put reuses its gains.
void SpectralSampleSpatializerImpl::SpectralSource::updateDistanceGains() {
    if (distance() != cachedDistance_) {
        distanceGains(*spectralContext_, distance(), distanceGains_);
        cachedDistance_ = distance();
    }
}

void SpectralSampleSpatializerImpl::SpectralSource::updateEarFilters() {
    if (azimuth() != cachedAzimuth_) {
        earFilters(*spectralContext_, azimuth(), filterA_, filterB_);
        cachedAzimuth_ = azimuth();
    }
}

// The spectrum is computed on every call because the samples move on each hop, while the combined
// filters are rebuilt only after a move. The caller guarantees a full frame in the queue.
void SpectralSampleSpatializerImpl::SpectralSource::renderToEars(SpectralSpeaker& left,
                                                                 SpectralSpeaker& right) {
    frameTransform_.forward(samples(), spectrum_);
    if (azimuth() != earAzimuth_ || distance() != earDistance_) {
        updateEarFilters();
        // At or below the minimum distance the ear filters are used unattenuated, because the gain
        // formula would amplify there.
        if (distance() > spectralContext_->minimumDistance()) {
            updateDistanceGains();
            rightEar_ = filterA_ * distanceGains_;
            leftEar_ = filterB_ * distanceGains_;
        } else {
            rightEar_ = filterA_;
            leftEar_ = filterB_;
        }
        earAzimuth_ = azimuth();
        earDistance_ = distance();
    }
    // Adds to what other sources have already put into the speakers in this pass.
    right.accumulateProduct(spectrum_, rightEar_);
    left.accumulateProduct(spectrum_, leftEar_);
}

// The returned reference is to a member that the next call overwrites. filterForEars reads the
// same member, so this must run first for each frame.
const Spectrum& SpectralSampleSpatializerImpl::SpectralSource::attenuatedFrame() {
    frameTransform_.forward(samples(), spectrum_);
    if (distance() > spectralContext_->minimumDistance()) {
        updateDistanceGains();
        attenuated_ = spectrum_ * distanceGains_;
    } else {
        attenuated_ = spectrum_;
    }
    return attenuated_;
}

// Keeps both filtered spectra in members, where renderToPair picks them up for the pair.
void SpectralSampleSpatializerImpl::SpectralSource::filterForEars() {
    updateEarFilters();
    outputA_ = attenuated_ * filterA_;
    outputB_ = attenuated_ * filterB_;
}

// ---- Implementation

SpectralSampleSpatializerImpl::SpectralSampleSpatializerImpl(uint64_t blockSize, uint64_t fftSize,
                                                             uint64_t hop, double sampleRate)
    : SampleSpatializerImpl(makeContext(blockSize, fftSize, hop, sampleRate)) {
    // Each cycle takes N samples from a source (two hops). Enough cycles to take a
    // whole block, rounded up: rounded down, a block that is no multiple of N (1920
    // at 192 kHz) would leave part of itself queued every time, and the queue would
    // grow without end. Cycles that find a source short of a frame skip it.
    if (fftSize != 0 && fftSize < blockSize) {
        // With N = 512 a block of 1920 gives (1920 + 511) / 512 = 4 cycles, enough for 2048
        // samples; rounding down would give 3 cycles and leave 384 samples behind.
        iterations_ = (blockSize + fftSize - 1) / fftSize;
    }
}

// The cast holds because the constructor passes the base a context built by makeContext.
const SpectralBinauralContext& SpectralSampleSpatializerImpl::spectralContext() const {
    return static_cast<const SpectralBinauralContext&>(*context_);
}

// Relies on the speakers having been created by newSpeaker, which makes only SpectralSpeaker
// objects.
SpectralSpeaker& SpectralSampleSpatializerImpl::spectralSpeaker(size_t index) const {
    return static_cast<SpectralSpeaker&>(*speakers_[index]);
}

std::unique_ptr<SampleSpatializerImpl::Source> SpectralSampleSpatializerImpl::newSource(
    const BinauralContext* context) {
    return std::make_unique<SpectralSource>(static_cast<const SpectralBinauralContext*>(context));
}

std::unique_ptr<SpeakerPair> SpectralSampleSpatializerImpl::newSpeakerPair(Speaker* first,
                                                                           Speaker* second) {
    return std::make_unique<SpectralSpeakerPair>(&spectralContext(), first, second);
}

std::unique_ptr<Speaker> SpectralSampleSpatializerImpl::newSpeaker(const BinauralContext* context,
                                                                   double azimuth,
                                                                   double distance) {
    return std::make_unique<SpectralSpeaker>(static_cast<const SpectralBinauralContext*>(context),
                                             azimuth, distance);
}

void SpectralSampleSpatializerImpl::renderSource(SpectralSource& source) {
    const auto& context = spectralContext();
    // Also keeps the transform from reading past the queued samples. Nothing is consumed here, so
    // the samples stay for a later pass.
    if (source.fill() < context.fftSize()) {
        return;  // waits for a full frame
    }
    // A silent source (distance 0) is never transformed but keeps its pace.
    if (source.distance() != 0.0) {
        if (binaural_) {
            source.renderToEars(spectralSpeaker(0), spectralSpeaker(1));
        } else {
            renderToPair(source, source.attenuatedFrame());
        }
    }
    ++framesRendered_;
    // Removes one hop although N samples were read; the remainder is the start of the next,
    // overlapping frame.
    source.consume(context.hop);
}

// Expects frame to be the source's own attenuated frame, since the panned case filters that member
// again through filterForEars.
void SpectralSampleSpatializerImpl::renderToPair(SpectralSource& source, const Spectrum& frame) {
    auto* pair = static_cast<SpectralSpeakerPair*>(pairFor(source.azimuth()));
    // Without a pair the frame is not heard, but renderSource still consumes its hop, so the
    // source keeps time with the others.
    if (pair == nullptr) {
        return;
    }
    auto& first = static_cast<SpectralSpeaker&>(*pair->first());
    auto& second = static_cast<SpectralSpeaker&>(*pair->second());
    const double azimuth = toDegrees(source.azimuth());
    // A source exactly on a speaker feeds that speaker alone and skips the ear filters. The
    // comparison is exact, so the slightest offset takes the panned branch below.
    if (azimuth == first.azimuth()) {
        first.accumulate(frame);
    } else if (azimuth == second.azimuth()) {
        second.accumulate(frame);
    } else {
        source.filterForEars();
        // apply has to come before the two feeds are read, as it takes the filtered spectra they
        // are made from.
        pair->apply(source.outputA(), source.outputB());
        second.accumulate(pair->secondFeed());
        first.accumulate(pair->firstFeed());
    }
}

void SpectralSampleSpatializerImpl::renderAll() {
    for (auto& entry : sources_) {
        renderSource(static_cast<SpectralSource&>(*entry.second));
    }
}

// clear follows flush so that the next pass starts its sums afresh instead of adding to spectra
// already rendered.
void SpectralSampleSpatializerImpl::flushSpeakers() {
    for (size_t i = 0; i < speakers_.size(); ++i) {
        spectralSpeaker(i).flush();
        spectralSpeaker(i).clear();
    }
}

// Each cycle makes two passes, and the speakers are flushed after each even when no source had a
// full frame. With N = 512 and a hop of 256, a source holding 600 samples renders in the first
// pass, keeps 344 and sits out the second.
void SpectralSampleSpatializerImpl::process() {
    restoreEarsIfNeeded();
    // Restarts the count for this call; silent sources that consume a hop are counted too.
    framesRendered_ = 0;
    for (uint64_t i = 0; i < iterations_; ++i) {
        renderAll();
        flushSpeakers();
        renderAll();
        flushSpeakers();
    }
}

// Renders one source and flushes the speakers as process does. Calling it for several sources in
// turn therefore places their sound one after another in the output rather than mixing it. An
// unknown id returns before any speaker is flushed.
void SpectralSampleSpatializerImpl::processSource(uint64_t id) {
    auto it = sources_.find(id);
    if (it == sources_.end()) {
        return;
    }
    restoreEarsIfNeeded();
    framesRendered_ = 0;
    auto& source = static_cast<SpectralSource&>(*it->second);
    for (uint64_t i = 0; i < iterations_; ++i) {
        renderSource(source);
        flushSpeakers();
        renderSource(source);
        flushSpeakers();
    }
}

}  // namespace msm
