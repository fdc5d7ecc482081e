/*
 * Pans a frame between two speakers by writing the source's direction as a combination of the
 * speakers' directions. prepare inverts the matrix of their unit vectors and must run before
 * gains, apply or transform, which all read the result. Speaker azimuths are in degrees, while the
 * azimuth given to gains and apply is in radians.
 */
#include "Media/spatial/TemporalSpeakerPair.h"

#include "Media/spatial/BinauralContext.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

namespace msm {

TemporalSpeakerPair::TemporalSpeakerPair(Speaker* first, Speaker* second, uint64_t frameSize)
    : SpeakerPair(first, second), outputA_(frameSize), outputB_(frameSize) {}

std::unique_ptr<SpeakerPair> TemporalSpeakerPair::clone() const {
    return std::unique_ptr<SpeakerPair>(new TemporalSpeakerPair(*this));
}

void TemporalSpeakerPair::prepare() {
    const double t1 = first_->azimuth() * kRadiansPerDegree;
    const double t2 = second_->azimuth() * kRadiansPerDegree;
    // Equals sin(t1 - t2), so it vanishes for speakers in the same or opposite directions. With
    // the first at 30 and the second at -30 degrees d is 0.866, m_r11 and m_r12 are 0.577, m_r21
    // is -1 and m_r22 is 1.
    const double d = std::cos(t2) * std::sin(t1) - std::sin(t2) * std::cos(t1);
    if (std::abs(d) > kSingularDeterminant) {
        m_r11 = std::sin(t1) / d;
        m_r12 = -std::sin(t2) / d;
        m_r21 = -std::cos(t1) / d;
        m_r22 = std::cos(t2) / d;
    } else {
        std::cerr << "det=" << d << " Matric not invertible !!! " << std::endl;
        m_r11 = 1.0;
        m_r12 = 0.0;
        m_r21 = 0.0;
        m_r22 = 1.0;
    }
}

// The direction is a unit vector: the distance law has already been applied to
// the frame, so the gains must not grow with the distance again.
TemporalSpeakerPair::Gains TemporalSpeakerPair::gains(double azimuth) const {
    const double c = std::cos(azimuth);
    const double s = std::sin(azimuth);
    // At the second speaker's azimuth the two values are 1 and 0, at the first's 0 and 1. The
    // speakers at 30 and -30 degrees give 0.577 twice for a source at 0. The order must match the
    // fields of Gains.
    return {m_r11 * c + m_r21 * s, m_r12 * c + m_r22 * s};
}

void TemporalSpeakerPair::apply(const Vector<double>& frame, double azimuth) {
    const Gains g = gains(azimuth);
    const uint64_t n = std::min(frame.size(), outputA_.size());
    for (uint64_t i = 0; i < n; ++i) {
        outputA_[i] = g.second * frame[i];
        outputB_[i] = g.first * frame[i];
    }
}

namespace {

// The traced sample, or "-" for a frame too short to have it.
std::string traced(const Vector<double>& frame, uint64_t index) {
    if (index >= frame.size()) {
        return "-";
    }
    std::ostringstream text;
    text << frame[index];
    return text.str();
}

}  // namespace

void TemporalSpeakerPair::transform(const Vector<double>& xL, const Vector<double>& xR,
                                    Vector<double>& outL, Vector<double>& outR) const {
    const uint64_t n = std::min({xL.size(), xR.size(), outL.size(), outR.size()});
    for (uint64_t i = 0; i < n; ++i) {
        // outL must not be the same vector as xL or xR, because the next line still reads both
        // inputs.
        outL[i] = m_r11 * xL[i] + m_r21 * xR[i];
        outR[i] = m_r12 * xL[i] + m_r22 * xR[i];
    }
    // Written on each call, even for empty frames.
    std::cerr << "\n   Pair::transform [" << kTraceIndex << "] xL=" << traced(xL, kTraceIndex)
              << " xR=" << traced(xR, kTraceIndex) << "\n"
              << std::string(28, ' ') << "m_r11=" << m_r11 << " m_r12=" << m_r12 << "\n"
              << std::string(28, ' ') << "m_r21=" << m_r21 << " m_r22=" << m_r22 << "\n"
              << std::string(27, ' ') << "-> out_x_L=" << traced(outL, kTraceIndex)
              << "  out_x_R=" << traced(outR, kTraceIndex) << std::endl;
}

}  // namespace msm
