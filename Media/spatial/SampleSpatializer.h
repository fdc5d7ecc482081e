#pragma once

#include "Media/spatial/PolarCoordinates.h"
#include "Media/spatial/SampleSpatializerImpl.h"
#include "Media/spatial/Vector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The spatial engine's value handle. Copies share one implementation until one
// of them changes it; the change then goes to a private deep copy.
//
// The caller drives it one block at a time on one thread: push one block into
// every source, process, read one block per speaker (for binaural output index
// 0 is the left ear, 1 the right ear).
class SampleSpatializer {
  public:
    static constexpr int32_t kSpectral = 1;  // any other kind renders in the time domain

    SampleSpatializer(uint64_t blockSize, int32_t kind, uint64_t fftSize, double sampleRate);
    SampleSpatializer(const SampleSpatializer& other);
    SampleSpatializer(SampleSpatializer&& other) noexcept;
    SampleSpatializer& operator=(const SampleSpatializer& other);
    SampleSpatializer& operator=(SampleSpatializer&& other) noexcept;
    ~SampleSpatializer();

    uint64_t addSource();
    void removeSource(uint64_t id);
    size_t sourceCount() const;
    void sourceIds(std::vector<uint64_t>& ids) const;

    bool setSpeakers(const std::vector<msm::PolarCoordinates>& layout, std::vector<uint64_t>& order,
                     std::string& error);

    // azimuth in radians (0 ahead, growing towards the right); one block is
    // taken from the front of the samples.
    void pushSamples(uint64_t id, const msm::Vector<double>& samples, double azimuth,
                     double distance);
    void pushFloatSamples(uint64_t id, const float* samples, double azimuth, double distance);
    void pushSilence(uint64_t id);

    void process();
    void processSource(uint64_t id);
    void flushSpeakers();

    void readSpeakerOutput(uint64_t index, msm::Vector<double>& out);
    void readFloatSpeakerOutput(uint64_t index, float* out);

    int32_t kind() const { return kind_; }
    // Read-only view for inspection; never copies.
    const msm::SampleSpatializerImpl& implementation() const { return *shared_->impl; }
    bool sharesImplementationWith(const SampleSpatializer& other) const {
        return shared_ == other.shared_;
    }

  private:
    struct Shared {
        explicit Shared(std::unique_ptr<msm::SampleSpatializerImpl> implementation)
            : impl(std::move(implementation)) {}

        std::unique_ptr<msm::SampleSpatializerImpl> impl;
        std::atomic<long> handles{1};
    };

    msm::SampleSpatializerImpl& own();
    void leave();

    // The implementation with the number of handles on it. The count is our
    // own, read with acquire order, so that a handle that finds itself alone
    // also sees every read the others made before they let go.
    std::shared_ptr<Shared> shared_;
    int32_t kind_;
};
