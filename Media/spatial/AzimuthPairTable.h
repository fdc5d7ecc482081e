#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace msm {

// Maps an azimuth in degrees, [-180, 180), to the speaker pair that surrounds
// it: pair i joins sorted speakers i and i + 1, the last pair the last and the
// first speaker.
class AzimuthPairTable {
  public:
    static constexpr size_t kNoPair = std::numeric_limits<size_t>::max();
    static constexpr double kResolution = 0.5;  // degrees per bucket

    // sortedAzimuths: the speakers' azimuths in ascending order, at least two.
    void build(const std::vector<double>& sortedAzimuths, double resolution = kResolution);

    // kNoPair while the table is empty.
    size_t pairAt(double azimuth) const;

    size_t bucketCount() const { return buckets_.size(); }
    size_t bucketPair(size_t bucket) const { return buckets_[bucket]; }
    double scale() const { return scale_; }

  private:
    size_t bucket(double azimuth) const;

    std::vector<size_t> buckets_;
    double scale_ = 1.0;
};

}  // namespace msm
