#include "ViewController/Resources/SoundArtwork.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ombrel::tools {
namespace {

constexpr double kRate = kSoundSampleRate;
constexpr double kPeak = 0.45;  // of full scale, leaving room for the partials

// A bell-like note: a sine with a soft second partial, a 5 ms attack and an
// exponential decay, added into `out` from `start` seconds on.
void addNote(std::vector<double>& out, double start, double length, double frequency,
             double decayPerSecond = 6.0) {
    auto first = static_cast<std::size_t>(start * kRate);
    auto count = static_cast<std::size_t>(length * kRate);
    out.resize(std::max(out.size(), first + count), 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double attack = std::min(1.0, t / 0.005);
        double release = std::min(1.0, (length - t) / 0.01);
        double envelope = attack * release * std::exp(-decayPerSecond * t);
        double phase = 2 * std::numbers::pi * frequency * t;
        out[first + i] += envelope * (std::sin(phase) + 0.25 * std::sin(2 * phase));
    }
}

// A two-tone ring with a tremolo, as a telephone bell sounds.
void addRing(std::vector<double>& out, double start, double length, double low, double high,
             double tremoloHz) {
    auto first = static_cast<std::size_t>(start * kRate);
    auto count = static_cast<std::size_t>(length * kRate);
    out.resize(std::max(out.size(), first + count), 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double edge = std::min({1.0, t / 0.02, (length - t) / 0.02});
        double tremolo = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * tremoloHz * t);
        double tone =
            std::sin(2 * std::numbers::pi * low * t) + std::sin(2 * std::numbers::pi * high * t);
        out[first + i] += 0.5 * edge * tremolo * tone;
    }
}

void addSilence(std::vector<double>& out, double until) {
    out.resize(std::max(out.size(), static_cast<std::size_t>(until * kRate)), 0.0);
}

std::vector<std::int16_t> toPcm(const std::vector<double>& signal) {
    double loudest = 0;
    for (double value : signal) {
        loudest = std::max(loudest, std::abs(value));
    }
    double gain = loudest > 0 ? kPeak / loudest : 0;
    std::vector<std::int16_t> pcm(signal.size());
    std::transform(signal.begin(), signal.end(), pcm.begin(), [gain](double value) {
        return static_cast<std::int16_t>(std::lround(value * gain * 32767));
    });
    return pcm;
}

std::vector<std::int16_t> login() {
    std::vector<double> out;
    addNote(out, 0.00, 0.30, 1046.5);
    addNote(out, 0.14, 0.45, 1568.0);
    return toPcm(out);
}

std::vector<std::int16_t> logoutQuit() {
    std::vector<double> out;
    addNote(out, 0.00, 0.30, 1568.0);
    addNote(out, 0.14, 0.45, 1046.5);
    return toPcm(out);
}

// One call-progress pulse and a pause; the conference plays it in a loop.
std::vector<std::int16_t> reachingOut() {
    std::vector<double> out;
    addNote(out, 0.00, 0.45, 440.0, 3.0);
    addNote(out, 0.00, 0.45, 554.4, 3.0);
    addSilence(out, 1.20);
    return toPcm(out);
}

// Two rings of a two-tone bell, each `length` seconds, the second starting at `second`.
std::vector<std::int16_t> twoRings(double length, double second, double low, double high,
                                   double tremolo) {
    std::vector<double> out;
    addRing(out, 0.0, length, low, high, tremolo);
    addRing(out, second, length, low, high, tremolo);
    addSilence(out, 2.0 * second);
    return toPcm(out);
}

std::vector<std::int16_t> incomingCall() {
    return twoRings(0.8, 1.1, 660.0, 880.0, 16.0);
}

std::vector<std::int16_t> invitationNotification() {
    std::vector<double> out;
    addNote(out, 0.00, 0.20, 1318.5, 12.0);
    addNote(out, 0.09, 0.20, 1661.2, 12.0);
    addNote(out, 0.18, 0.35, 1975.5, 9.0);
    return toPcm(out);
}

// The incoming-call popup's ring: two rings of a brighter bell than the tremolo one,
// once; the popup does not loop it.
std::vector<std::int16_t> incomingCallNotification() {
    return twoRings(0.6, 0.9, 784.0, 988.0, 20.0);
}

// Declining: two notes falling a fifth.
std::vector<std::int16_t> decline() {
    std::vector<double> out;
    addNote(out, 0.00, 0.25, 880.0, 8.0);
    addNote(out, 0.16, 0.40, 587.3, 7.0);
    return toPcm(out);
}

// Answering later: one soft note repeated lower, as a "not now".
std::vector<std::int16_t> answerLater() {
    std::vector<double> out;
    addNote(out, 0.00, 0.30, 659.3, 6.0);
    addNote(out, 0.22, 0.45, 659.3 * 0.89, 5.0);
    return toPcm(out);
}

}  // namespace

std::vector<SoundArtwork> soundArtworks() {
    return {
        {"ombrel_Login", login},
        {"ombrel_Logout_Quit", logoutQuit},
        {"ombrel_reaching_out", reachingOut},
        {"ombrel_incoming_call_tremon", incomingCall},
        {"ombrel_notifications_invitations", invitationNotification},
        {"ombrel_notif", incomingCallNotification},
        {"ombrel_Decline", decline},
        {"ombrel_Answer_Later", answerLater},
    };
}

}  // namespace ombrel::tools
