/*
 * Forwards calls to an implementation that several handles may share. Non-const calls go through
 * own(), which first makes a private copy if another handle is counted, while const queries read
 * the shared object directly. Copying a handle raises the count and leave() lowers it, so each
 * path that gains or drops an implementation has to keep the two in step.
 */
#include "Media/spatial/SampleSpatializer.h"

#include "Media/spatial/SpectralSampleSpatializerImpl.h"
#include "Media/spatial/TemporalSampleSpatializerImpl.h"

using msm::SpectralSampleSpatializerImpl;
using msm::TemporalSampleSpatializerImpl;

SampleSpatializer::SampleSpatializer(uint64_t blockSize, int32_t kind, uint64_t fftSize,
                                     double sampleRate)
    : kind_(kind) {
    std::unique_ptr<msm::SampleSpatializerImpl> impl;
    if (kind == kSpectral) {
        impl = std::make_unique<SpectralSampleSpatializerImpl>(blockSize, fftSize, fftSize / 2,
                                                               sampleRate);
    } else {
        impl = std::make_unique<TemporalSampleSpatializerImpl>(blockSize, fftSize, sampleRate);
    }
    shared_ = std::make_shared<Shared>(std::move(impl));
}

SampleSpatializer::SampleSpatializer(const SampleSpatializer& other)
    : shared_(other.shared_), kind_(other.kind_) {
    // Relaxed order is enough because the handle being copied already keeps the count above zero
    // and the increment publishes nothing.
    shared_->handles.fetch_add(1, std::memory_order_relaxed);
}

// The count stays as it is, since one handle takes the other's place. The source is left with no
// implementation and can only be destroyed or assigned to.
SampleSpatializer::SampleSpatializer(SampleSpatializer&& other) noexcept
    : shared_(std::move(other.shared_)), kind_(other.kind_) {}

SampleSpatializer& SampleSpatializer::operator=(const SampleSpatializer& other) {
    // Covers self-assignment as well as two handles already on the same implementation; in both
    // cases the count must not change.
    if (shared_ != other.shared_) {
        leave();
        shared_ = other.shared_;
        shared_->handles.fetch_add(1, std::memory_order_relaxed);
    }
    kind_ = other.kind_;
    return *this;
}

SampleSpatializer& SampleSpatializer::operator=(SampleSpatializer&& other) noexcept {
    // On self-assignment leave() would drop the implementation before it could be moved.
    if (this != &other) {
        leave();
        shared_ = std::move(other.shared_);
        kind_ = other.kind_;
    }
    return *this;
}

SampleSpatializer::~SampleSpatializer() {
    leave();
}

void SampleSpatializer::leave() {
    if (shared_) {
        // The release half orders this handle's earlier reads before the writes of a handle that
        // later finds itself alone.
        shared_->handles.fetch_sub(1, std::memory_order_acq_rel);
        shared_.reset();
    }
}

msm::SampleSpatializerImpl& SampleSpatializer::own() {
    // With two handles, the first to write sees 2 and copies; the other then sees 1 and writes in
    // place.
    if (shared_->handles.load(std::memory_order_acquire) >= 2) {
        std::unique_ptr<msm::SampleSpatializerImpl> copy;
        // The casts rely on kind_ matching the class built in the constructor, which is why
        // assignments carry kind_ along with shared_.
        if (kind_ == kSpectral) {
            copy = std::make_unique<SpectralSampleSpatializerImpl>(
                static_cast<const SpectralSampleSpatializerImpl&>(*shared_->impl));
        } else {
            copy = std::make_unique<TemporalSampleSpatializerImpl>(
                static_cast<const TemporalSampleSpatializerImpl&>(*shared_->impl));
        }
        // Everything that can throw happens before leave(), so a failed copy leaves this handle on
        // the old implementation.
        auto fresh = std::make_shared<Shared>(std::move(copy));
        leave();
        shared_ = std::move(fresh);
    }
    return *shared_->impl;
}

uint64_t SampleSpatializer::addSource() {
    return own().addSource();
}

void SampleSpatializer::removeSource(uint64_t id) {
    // The copy is made before the id is looked up, so even an unknown id separates the handles.
    own().removeSource(id);
}

size_t SampleSpatializer::sourceCount() const {
    return shared_->impl->sourceCount();
}

void SampleSpatializer::sourceIds(std::vector<uint64_t>& ids) const {
    shared_->impl->sourceIds(ids);
}

bool SampleSpatializer::setSpeakers(const std::vector<msm::PolarCoordinates>& layout,
                                    std::vector<uint64_t>& order, std::string& error) {
    return own().setSpeakers(layout, order, error);
}

void SampleSpatializer::pushSamples(uint64_t id, const msm::Vector<double>& samples, double azimuth,
                                    double distance) {
    own().pushSamples(id, samples, azimuth, distance);
}

void SampleSpatializer::pushFloatSamples(uint64_t id, const float* samples, double azimuth,
                                         double distance) {
    own().pushFloatSamples(id, samples, azimuth, distance);
}

void SampleSpatializer::pushSilence(uint64_t id) {
    own().pushSilence(id);
}

void SampleSpatializer::process() {
    own().process();
}

void SampleSpatializer::processSource(uint64_t id) {
    own().processSource(id);
}

void SampleSpatializer::flushSpeakers() {
    own().flushSpeakers();
}

void SampleSpatializer::readSpeakerOutput(uint64_t index, msm::Vector<double>& out) {
    // Reading is a non-const operation on the implementation, so a sharing handle gets its own
    // copy here too.
    own().readSpeakerOutput(index, out);
}

void SampleSpatializer::readFloatSpeakerOutput(uint64_t index, float* out) {
    own().readFloatSpeakerOutput(index, out);
}
