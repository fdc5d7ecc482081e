#pragma once

#include "Media/spatial/BinauralContext.h"
#include "Media/spatial/Vector.h"

#include <cstdint>
#include <memory>

namespace msm {

// One output of a spatializer: an ear of binaural output or a loudspeaker.
class Speaker {
  public:
    Speaker(const BinauralContext* context, double azimuth, double distance)
        : azimuth_(azimuth), distance_(distance), context_(context) {}
    virtual ~Speaker() = default;

    virtual std::unique_ptr<Speaker> clone() const = 0;
    virtual bool canRead(uint64_t n) const = 0;
    // Moves out's count of ready samples into it.
    virtual void readOutput(Vector<double>& out) = 0;
    virtual void readFloatOutput(float* out, uint64_t count) = 0;

    double azimuth() const { return azimuth_; }    // degrees; 0 for the ears
    double distance() const { return distance_; }  // as given by the layout

  protected:
    Speaker(const Speaker&) = default;

    double azimuth_;
    double distance_;
    const BinauralContext* context_;
};

}  // namespace msm
