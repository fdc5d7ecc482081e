#pragma once

#include "Media/spatial/AzimuthPairTable.h"
#include "Media/spatial/BinauralContext.h"
#include "Media/spatial/PolarCoordinates.h"
#include "Media/spatial/SampleQueue.h"
#include "Media/spatial/Speaker.h"
#include "Media/spatial/SpeakerPair.h"
#include "Media/spatial/Vector.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace msm {

// The kind-independent machinery of a spatializer: sources by id, speakers, the
// pairs joining adjacent speakers and the lookup from an azimuth to its pair.
// Not thread-safe: the caller serialises every operation.
class SampleSpatializerImpl {
  public:
    // A mono input queue with a position.
    class Source {
      public:
        explicit Source(const BinauralContext* context);
        virtual ~Source() = default;

        virtual std::unique_ptr<Source> clone() const = 0;
        // Appends one block; the implementation has already raised the distance
        // to the context's minimum.
        virtual void pushSamples(const Vector<double>& samples, double azimuth, double distance);
        virtual void pushFloatSamples(const float* samples, double azimuth, double distance);
        // Azimuth 0, distance 0 and one block of zeros.
        virtual void pushSilence();

        uint64_t fill() const { return queue_.fill(); }
        uint64_t capacity() const { return queue_.capacity(); }
        const double* samples() const { return queue_.samples(); }
        double azimuth() const { return azimuth_; }  // radians in [-pi, pi)
        double distance() const { return distance_; }
        // Removes the first n queued samples.
        void consume(uint64_t n);

      protected:
        Source(const Source&) = default;

        const BinauralContext* context_;

      private:
        double* grow(double azimuth, double distance);

        SampleQueue queue_;
        double azimuth_ = 0.0;
        double distance_ = 1.0;
    };

    virtual ~SampleSpatializerImpl();

    virtual uint64_t addSource();
    virtual void removeSource(uint64_t id);
    virtual size_t sourceCount() const;
    virtual void sourceIds(std::vector<uint64_t>& ids) const;
    // An empty layout selects binaural output (order {0, 1}: left, right ear).
    virtual bool setSpeakers(const std::vector<PolarCoordinates>& layout,
                             std::vector<uint64_t>& order, std::string& error);
    virtual void pushSamples(uint64_t id, const Vector<double>& samples, double azimuth,
                             double distance);
    virtual void pushFloatSamples(uint64_t id, const float* samples, double azimuth,
                                  double distance);
    virtual void pushSilence(uint64_t id);
    virtual void process() = 0;
    virtual void processSource(uint64_t id) = 0;
    // Leaves out untouched unless the speaker has out's count of samples ready.
    virtual void readSpeakerOutput(uint64_t index, Vector<double>& out);
    virtual void readFloatSpeakerOutput(uint64_t index, float* out);
    virtual void flushSpeakers() = 0;
    virtual std::unique_ptr<Source> newSource(const BinauralContext* context) = 0;
    virtual std::unique_ptr<SpeakerPair> newSpeakerPair(Speaker* first, Speaker* second) = 0;
    virtual std::unique_ptr<Speaker> newSpeaker(const BinauralContext* context, double azimuth,
                                                double distance) = 0;

    bool binaural() const { return binaural_; }
    size_t speakerCount() const { return speakers_.size(); }
    const Speaker& speaker(size_t index) const { return *speakers_[index]; }
    size_t speakerPairCount() const { return pairs_.size(); }
    const SpeakerPair& speakerPair(size_t index) const { return *pairs_[index]; }
    const AzimuthPairTable& pairTable() const { return pairTable_; }
    const Source* source(uint64_t id) const;
    const BinauralContext& context() const { return *context_; }

  protected:
    explicit SampleSpatializerImpl(std::shared_ptr<BinauralContext> context);
    // Deep copy sharing the context.
    SampleSpatializerImpl(const SampleSpatializerImpl& other);
    SampleSpatializerImpl& operator=(const SampleSpatializerImpl& other);

    // Gives a binaural implementation its two ears when it does not hold them.
    void restoreEarsIfNeeded();
    // The pair that surrounds a source's azimuth (radians) in layout mode.
    SpeakerPair* pairFor(double azimuth) const;
    // Layout azimuths are degrees, source azimuths radians.
    static double toDegrees(double radians) { return radians / kRadiansPerDegree; }

    std::shared_ptr<BinauralContext> context_;
    std::map<uint64_t, std::unique_ptr<Source>> sources_;
    std::deque<uint64_t> freeIds_;
    std::vector<std::unique_ptr<Speaker>> speakers_;
    std::vector<std::unique_ptr<SpeakerPair>> pairs_;
    AzimuthPairTable pairTable_;
    bool binaural_ = true;

  private:
    void copyFrom(const SampleSpatializerImpl& other);
};

}  // namespace msm
