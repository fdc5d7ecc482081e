#include "Media/spatial/FFTOouraAdapter.h"
#include "Media/spatial/FFTWebRTCAdapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace {

using msm::ComplexVector;
using msm::Vector;

// Single-precision transform: errors relative to the largest bin.
constexpr double kTolerance = 2e-6;

Vector<double> testSignal(uint64_t n) {
    Vector<double> x(n);
    for (uint64_t i = 0; i < n; ++i) {
        x[i] = std::sin(0.37 * i) + 0.2 * std::cos(1.3 * i * i) + 0.5;
    }
    return x;
}

class FFTOouraAdapterSizes : public ::testing::TestWithParam<uint64_t> {};

TEST_P(FFTOouraAdapterSizes, ForwardIsTheStandardDftWithoutDc) {
    const uint64_t n = GetParam();
    FFTOouraAdapter fft(n);
    const auto x = testSignal(n);
    ComplexVector bins(n / 2 + 1);
    fft.forward(bins, x);

    double largest = 0.0;
    double worst = 0.0;
    for (uint64_t k = 1; k <= n / 2; ++k) {
        std::complex<double> expected;
        for (uint64_t t = 0; t < n; ++t) {
            expected += x[t] * std::polar(1.0, -2.0 * std::numbers::pi * k * t / n);
        }
        largest = std::max(largest, std::abs(expected));
        worst = std::max(worst, std::abs(expected - bins[k]));
    }
    EXPECT_EQ(bins[0], std::complex<double>(0.0, 0.0));
    EXPECT_EQ(bins[n / 2].imag(), 0.0);
    EXPECT_LT(worst, kTolerance * largest);
}

TEST_P(FFTOouraAdapterSizes, RoundTripScaledByTwoOverNGivesTheFrameLessItsMean) {
    const uint64_t n = GetParam();
    FFTOouraAdapter fft(n);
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
        EXPECT_NEAR(back[t] * 2.0 / n, x[t] - mean, 1e-5) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, FFTOouraAdapterSizes,
                         ::testing::Values(4, 8, 64, 1024, 8192));

TEST(FFTOouraAdapter, EqualSamplesGiveAnAllZeroSpectrum) {
    FFTOouraAdapter fft(1024);
    Vector<double> x(1024);
    x.fill(0.75);
    ComplexVector bins(513);
    fft.forward(bins, x);
    for (const auto& bin : bins) {
        EXPECT_LT(std::abs(bin), 1e-4);
    }
}

TEST(FFTOouraAdapter, UnitImpulseGivesFlatSpectrum) {
    FFTOouraAdapter fft(1024);
    Vector<double> x(1024);
    x[0] = 1.0;
    ComplexVector bins(513);
    fft.forward(bins, x);
    EXPECT_EQ(bins[0], std::complex<double>(0.0, 0.0));
    for (uint64_t k = 1; k <= 512; ++k) {
        EXPECT_NEAR(bins[k].real(), 1.0, 1e-6) << k;
        EXPECT_NEAR(bins[k].imag(), 0.0, 1e-6) << k;
    }
}

TEST(FFTOouraAdapter, InverseOfBinOneIsACosineAndIgnoresImaginaryEdges) {
    constexpr uint64_t n = 1024;
    FFTOouraAdapter fft(n);
    ComplexVector bins(n / 2 + 1);
    bins[1] = {1.0, 0.0};
    // The imaginary parts of the DC and Nyquist bins have no meaning in a real frame.
    bins[0] = {0.0, 5.0};
    bins[n / 2] = {0.0, -3.0};
    Vector<double> out(n);
    fft.inverse(out, bins);
    for (uint64_t t = 0; t < n; ++t) {
        EXPECT_NEAR(out[t] * 2.0 / n, 2.0 / n * std::cos(2.0 * std::numbers::pi * t / n), 1e-8);
    }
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
        EXPECT_EQ(first[k], second[k]);
    }
}

TEST(FFTOouraAdapter, RejectsSizesOutsideItsContract) {
    for (uint64_t n : {0, 2, 12, 1000, 16384}) {
        EXPECT_THROW(FFTOouraAdapter{n}, std::invalid_argument) << n;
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
    EXPECT_EQ(bins[1], std::complex<double>(3.0, -4.0));
    EXPECT_EQ(bins[2], std::complex<double>(5.0, -6.0));
    EXPECT_EQ(bins[3], std::complex<double>(7.0, -8.0));
    EXPECT_EQ(bins[4], std::complex<double>(2.0, 0.0));

    Vector<double> back(8);
    fft.inverse(back, bins);
    const double expected[] = {0, 2, 3, 4, 5, 6, 7, 8};
    for (uint64_t i = 0; i < 8; ++i) {
        EXPECT_EQ(back[i], expected[i]);
    }
}

}  // namespace
