#include "Media/spatial/SampleSpatializer.h"

#include "Media/spatial/SpectralSampleSpatializerImpl.h"
#include "Media/spatial/TemporalSampleSpatializerImpl.h"

using msm::SpectralSampleSpatializerImpl;
using msm::TemporalSampleSpatializerImpl;

SampleSpatializer::SampleSpatializer(uint64_t blockSize, int32_t kind, uint64_t fftSize,
                                     double sampleRate)
    : kind_(kind) {
    if (kind == kSpectral) {
        impl_ = std::make_shared<SpectralSampleSpatializerImpl>(blockSize, fftSize, fftSize / 2,
                                                                sampleRate);
    } else {
        impl_ = std::make_shared<TemporalSampleSpatializerImpl>(blockSize, fftSize, sampleRate);
    }
}

msm::SampleSpatializerImpl& SampleSpatializer::own() {
    if (impl_.use_count() >= 2) {
        if (kind_ == kSpectral) {
            impl_ = std::make_shared<SpectralSampleSpatializerImpl>(
                static_cast<const SpectralSampleSpatializerImpl&>(*impl_));
        } else {
            impl_ = std::make_shared<TemporalSampleSpatializerImpl>(
                static_cast<const TemporalSampleSpatializerImpl&>(*impl_));
        }
    }
    return *impl_;
}

uint64_t SampleSpatializer::addSource() {
    return own().addSource();
}

void SampleSpatializer::removeSource(uint64_t id) {
    own().removeSource(id);
}

size_t SampleSpatializer::sourceCount() const {
    return impl_->sourceCount();
}

void SampleSpatializer::sourceIds(std::vector<uint64_t>& ids) const {
    impl_->sourceIds(ids);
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
    own().readSpeakerOutput(index, out);
}

void SampleSpatializer::readFloatSpeakerOutput(uint64_t index, float* out) {
    own().readFloatSpeakerOutput(index, out);
}
