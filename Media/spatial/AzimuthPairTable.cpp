/*
 * Spreads the speaker pairs over equal slices of the circle ahead of time, so that a lookup is one
 * index calculation and not a search. build replaces the whole table and has to run before pairAt
 * can give a pair; with fewer than two speakers each bucket stays kNoPair.
 */
#include "Media/spatial/AzimuthPairTable.h"

#include <algorithm>
#include <cmath>

namespace msm {

namespace {
constexpr double kHalfTurn = 180.0;
constexpr double kFullTurn = 360.0;
}  // namespace

size_t AzimuthPairTable::bucket(double azimuth) const {
    const double b = std::floor((azimuth + kHalfTurn) * scale_);
    // Out-of-range and non-finite azimuths land on the nearest edge instead of
    // outside the table.
    if (!(b >= 0.0)) {
        return 0;
    }
    // Can return the bucket count itself, one past the last bucket. build uses that as the end of
    // a range, and pairAt clamps it before indexing.
    return std::min(static_cast<size_t>(std::min(b, kFullTurn * scale_)), buckets_.size());
}

void AzimuthPairTable::build(const std::vector<double>& sortedAzimuths, double resolution) {
    scale_ = 1.0 / resolution;
    buckets_.assign(static_cast<size_t>(std::ceil(kFullTurn * scale_)), kNoPair);
    const size_t pairs = sortedAzimuths.size();
    if (pairs < 2) {
        return;
    }
    const size_t origin = bucket(sortedAzimuths.front());
    size_t start = origin;
    for (size_t k = 0; k + 1 < pairs; ++k) {
        // Two speakers in one bucket give an empty range, and the maximum keeps a range from
        // running backwards.
        const size_t end = std::max(start, bucket(sortedAzimuths[k + 1]));
        std::fill(buckets_.begin() + start, buckets_.begin() + end, k);
        start = end;
    }
    // The last pair crosses the ±180 seam, so it fills both ends. Speakers at -90, 0 and 90 with
    // 0.5 degree buckets start at 180, 360 and 540; pair 2 takes 540 to 719 and 0 to 179.
    std::fill(buckets_.begin() + start, buckets_.end(), pairs - 1);
    std::fill(buckets_.begin(), buckets_.begin() + origin, pairs - 1);
}

size_t AzimuthPairTable::pairAt(double azimuth) const {
    if (buckets_.empty()) {
        return kNoPair;
    }
    return buckets_[std::min(bucket(azimuth), buckets_.size() - 1)];
}

}  // namespace msm
