/*
 * Holds the Fourier transform adapters to one contract, so that either library can stand behind
 * IFFTCompute. The parameterized tests build an adapter through make, run forward from n samples
 * to n / 2 + 1 bins, inverse back to n samples, or both, at sizes from 4 to 8192. The mean is lost
 * on the way because bin 0 is dropped, and the caller applies the 2 / n scale after an inverse.
 * Separate tests cover the choice of library by size, reallocation, rejected sizes and an adapter
 * that just reorders packed values.
 */
#include "Media/spatial/FFTOouraAdapter.h"
#include "Media/spatial/FFTPffftAdapter.h"
#include "Media/spatial/FFTWebRTCAdapter.h"
#include "Media/spatial/SpectralFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

using msm::ComplexVector;
using msm::Vector;

// Single-precision transform: errors relative to the largest bin.
constexpr double kTolerance = 2e-6;

// The offset of 0.5 gives the signal a mean for the dropped DC bin to remove, and the squared
// index sweeps the cosine so that its energy spreads over many bins.
Vector<double> testSignal(uint64_t n) {
    Vector<double> x(n);
    for (uint64_t i = 0; i < n; ++i) {
        x[i] = std::sin(0.37 * i) + 0.2 * std::cos(1.3 * i * i) + 0.5;
    }
    return x;
}

struct AdapterCase {
    const char* library;
    uint64_t size;
};

void PrintTo(const AdapterCase& c, std::ostream* os) {
    *os << c.library << " " << c.size;
}

// A library name other than "PFFFT" yields Ooura. The tests then use the IFFTCompute interface
// alone.
std::unique_ptr<IFFTCompute> make(const AdapterCase& c) {
    if (std::string(c.library) == "PFFFT") {
        return std::make_unique<FFTPffftAdapter>(c.size);
    }
    return std::make_unique<FFTOouraAdapter>(c.size);
}

// Every adapter keeps the same contract: the standard DFT with the DC bin
// dropped, and an unscaled inverse.
class AdapterContract : public ::testing::TestWithParam<AdapterCase> {};

TEST_P(AdapterContract, ForwardIsTheStandardDftWithoutDc) {
    const uint64_t n = GetParam().size;
    auto transform = make(GetParam());
    auto& fft = *transform;
    const auto x = testSignal(n);
    ComplexVector bins(n / 2 + 1);
    fft.forward(bins, x);

    double largest = 0.0;
    double worst = 0.0;
    for (uint64_t k = 1; k <= n / 2; ++k) {
        std::complex<double> expected;
        for (uint64_t t = 0; t < n; ++t) {
            // The direct DFT sum is the reference, with the negative exponent of the forward
            // convention; its cost grows with n squared. The product starts with a double, so k *
            // t is never formed as an integer.
            expected += x[t] * std::polar(1.0, -2.0 * std::numbers::pi * k * t / n);
        }
        largest = std::max(largest, std::abs(expected));
        worst = std::max(worst, std::abs(expected - bins[k]));
    }
    EXPECT_EQ(bins[0], std::complex<double>(0.0, 0.0));
    // The Nyquist bin of a real signal is real, and its imaginary part is stored as exactly 0.
    EXPECT_EQ(bins[n / 2].imag(), 0.0);
    EXPECT_LT(worst, kTolerance * largest);
}

TEST_P(AdapterContract, RoundTripScaledByTwoOverNGivesTheFrameLessItsMean) {
    const uint64_t n = GetParam().size;
    auto transform = make(GetParam());
    auto& fft = *transform;
    const auto x = testSignal(n);
    double mean = 0.0;
    for (double v : x) {
        mean += v / n;
    }
    ComplexVector bins(n / 2 + 1);
    Vector<double> back(n);
    fft.forward(bins, x);
    fft.inverse(back, bins);
    for (uint64_t t = 0; t < n; ++t) {
        // The unscaled inverse returns n / 2 times the signal, so at n = 1024 the output is
        // divided by 512. The mean cannot come back because forward cleared bin 0.
        EXPECT_NEAR(back[t] * 2.0 / n, x[t] - mean, 1e-5) << t;
    }
}

TEST_P(AdapterContract, InverseOfBinOneIsACosineAndIgnoresImaginaryEdges) {
    const uint64_t n = GetParam().size;
    auto transform = make(GetParam());
    ComplexVector bins(n / 2 + 1);
    // The bins not set here must be 0, so the test relies on a new ComplexVector starting at zero.
    bins[1] = {1.0, 0.0};
    // The imaginary parts of the DC and Nyquist bins have no meaning in a real frame.
    bins[0] = {0.0, 5.0};
    bins[n / 2] = {0.0, -3.0};
    Vector<double> out(n);
    transform->inverse(out, bins);
    for (uint64_t t = 0; t < n; ++t) {
        // Before scaling, the output is a cosine of amplitude 1. If the edge values 5 or -3 were
        // taken for real parts, they would add an offset or an alternating sign.
        EXPECT_NEAR(out[t] * 2.0 / n, 2.0 / n * std::cos(2.0 * std::numbers::pi * t / n), 1e-7);
    }
}

TEST_P(AdapterContract, EqualSamplesGiveAnAllZeroSpectrum) {
    const uint64_t n = GetParam().size;
    auto transform = make(GetParam());
    auto& fft = *transform;
    Vector<double> x(n);
    x.fill(0.75);
    ComplexVector bins(n / 2 + 1);
    fft.forward(bins, x);
    for (const auto& bin : bins) {
        // Equal samples have energy at DC alone, 0.75 * n, and that bin is dropped. What remains
        // is rounding, which is allowed to grow with n.
        EXPECT_LT(std::abs(bin), 1e-6 * n);
    }
}

TEST_P(AdapterContract, UnitImpulseGivesFlatSpectrum) {
    const uint64_t n = GetParam().size;
    auto transform = make(GetParam());
    auto& fft = *transform;
    Vector<double> x(n);
    // An impulse at sample 0 transforms to 1 with zero phase in every bin, so a scale factor
    // applied by forward would show directly.
    x[0] = 1.0;
    ComplexVector bins(n / 2 + 1);
    fft.forward(bins, x);
    EXPECT_EQ(bins[0], std::complex<double>(0.0, 0.0));
    for (uint64_t k = 1; k <= n / 2; ++k) {
        EXPECT_NEAR(bins[k].real(), 1.0, 1e-6) << k;
        EXPECT_NEAR(bins[k].imag(), 0.0, 1e-6) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, AdapterContract,
                         ::testing::Values(AdapterCase{"Ooura", 4}, AdapterCase{"Ooura", 8},
                                           AdapterCase{"Ooura", 64}, AdapterCase{"Ooura", 1024},
                                           AdapterCase{"Ooura", 8192}, AdapterCase{"PFFFT", 32},
                                           AdapterCase{"PFFFT", 64}, AdapterCase{"PFFFT", 1024},
                                           AdapterCase{"PFFFT", 8192}),
                         [](const auto& info) {
                             // Gives names such as Ooura1024; GoogleTest needs them unique and
                             // free of punctuation.
                             return std::string(info.param.library) +
                                    std::to_string(info.param.size);
                         });

// The switch lies at 32: size 16 still goes to Ooura. A dynamic_cast to the wrong adapter gives
// null, which is how the types are told apart.
TEST(SpectralFrame, TakesPffftFromItsSmallestSizeOn) {
    EXPECT_NE(dynamic_cast<FFTOouraAdapter*>(msm::SpectralFrame::makeTransform(16).get()), nullptr);
    EXPECT_NE(dynamic_cast<FFTPffftAdapter*>(msm::SpectralFrame::makeTransform(32).get()), nullptr);
    EXPECT_NE(dynamic_cast<FFTPffftAdapter*>(msm::SpectralFrame::makeTransform(1024).get()),
              nullptr);
}

TEST(FFTOouraAdapter, ReleaseThenAllocateStartsAfresh) {
    FFTOouraAdapter fft(256);
    const auto x = testSignal(256);
    ComplexVector first(129), second(129);
    fft.forward(first, x);
    fft.release();
    fft.allocate();
    fft.forward(second, x);
    for (uint64_t k = 0; k < 129; ++k) {
        // Exact equality holds because the same steps on the same input give the same bits, unless
        // state from the first run survives the release.
        EXPECT_EQ(first[k], second[k]);
    }
}

TEST(FFTOouraAdapter, RejectsSizesOutsideItsContract) {
    // For Ooura, 0 and 2 are too small, 12 and 1000 are no powers of two, and 16384 is too large.
    for (uint64_t n : {0, 2, 12, 1000, 16384}) {
        EXPECT_THROW(FFTOouraAdapter{n}, std::invalid_argument) << n;
    }
    // PFFFT starts higher, at 32, so 4 and 16 are refused here although Ooura accepts both.
    for (uint64_t n : {4, 16, 48, 16384}) {
        EXPECT_THROW(FFTPffftAdapter{n}, std::invalid_argument) << n;
    }
}

TEST(FFTWebRTCAdapter, OnlyRepacksWithoutTransforming) {
    FFTWebRTCAdapter fft(8);
    Vector<double> x(8);
    for (uint64_t i = 0; i < 8; ++i) {
        x[i] = static_cast<double>(i + 1);
    }
    ComplexVector bins(5);
    fft.forward(bins, x);
    EXPECT_EQ(bins[0], std::complex<double>(0.0, 0.0));
    // The packed input is DC, Nyquist, then pairs of real and imaginary parts: 3 and 4 become 3 -
    // 4i, with the imaginary sign flipped. The 1 at DC is dropped and the 2 lands in the last bin.
    EXPECT_EQ(bins[1], std::complex<double>(3.0, -4.0));
    EXPECT_EQ(bins[2], std::complex<double>(5.0, -6.0));
    EXPECT_EQ(bins[3], std::complex<double>(7.0, -8.0));
    EXPECT_EQ(bins[4], std::complex<double>(2.0, 0.0));

    Vector<double> back(8);
    fft.inverse(back, bins);
    // The inverse undoes the sign flip and the reordering, so just the DC slot differs, 0 instead
    // of 1.
    const double expected[] = {0, 2, 3, 4, 5, 6, 7, 8};
    for (uint64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(back[i], expected[i]);
    }
}

}  // namespace
