/*
 * Validates transform sizes and makes or drops the work areas; allocating again replaces the old
 * areas and the tables in them.
 */
#include "Media/spatial/OouraPacking.h"

#include <stdexcept>
#include <string>

namespace msm::ooura {

void checkSize(uint64_t n) {
    // A power of two shares no bit with its predecessor: 8 & 7 = 0 passes, while 12 & 11 = 8
    // fails.
    const bool powerOfTwo = n != 0 && (n & (n - 1)) == 0;
    if (!powerOfTwo || n < 4 || n > kMaximumSize) {
        throw std::invalid_argument("FFT size must be a power of two from 4 to 8192, not " +
                                    std::to_string(n));
    }
}

void WorkAreas::allocate(uint64_t n) {
    bitReversal = std::make_unique<size_t[]>(kBitReversalWorkSize);
    bitReversal[0] = 0;
    work = std::make_unique<float[]>(n);
    twiddle = std::make_unique<float[]>(n / 2);
}

void WorkAreas::release() {
    bitReversal.reset();
    work.reset();
    twiddle.reset();
}

}  // namespace msm::ooura
