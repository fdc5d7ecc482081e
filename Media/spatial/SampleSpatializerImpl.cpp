/*
 * Keeps the sources by id, the speakers sorted by azimuth, the pairs of neighbouring speakers and
 * a table that finds the pair for a direction. Pushes append a block to a source's queue and
 * record its position; reads hand out speaker output once enough is ready. setSpeakers() decides
 * between two ears without pairs and a ring of loudspeakers. Pairs hold plain speaker addresses,
 * so code that replaces the speakers must also rebuild or rebind the pairs.
 */
#include "Media/spatial/SampleSpatializerImpl.h"

#include "Media/spatial/SpatialErrors.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

namespace msm {

namespace {
constexpr double kMinimumLayoutAzimuth = -180.0;
constexpr double kMaximumLayoutAzimuth = 180.0;
}  // namespace

// ---- Source

SampleSpatializerImpl::Source::Source(const BinauralContext* context)
    : context_(context), queue_(context->fftSize(), context->blockSize()) {}

// The position is kept once per source, so samples still queued from earlier blocks take on the
// newest one. The returned address must be filled before the next append, which may move the
// buffer.
double* SampleSpatializerImpl::Source::grow(double azimuth, double distance) {
    azimuth_ = wrapAzimuth(azimuth);
    distance_ = distance;
    return queue_.appendBlock();
}

void SampleSpatializerImpl::Source::pushSamples(const Vector<double>& samples, double azimuth,
                                                double distance) {
    const uint64_t block = context_->blockSize();
    // With a block of 160, 100 given samples are followed by 60 zeros, and of 200 given the last
    // 40 are not used.
    const uint64_t given = std::min(block, samples.size());
    double* at = grow(azimuth, distance);
    std::copy_n(samples.data(), given, at);
    // A short block is completed with silence rather than read past its end.
    std::fill(at + given, at + block, 0.0);
}

void SampleSpatializerImpl::Source::pushFloatSamples(const float* samples, double azimuth,
                                                     double distance) {
    // The pointer carries no length, so the caller must supply a whole block.
    const uint64_t block = context_->blockSize();
    double* at = grow(azimuth, distance);
    for (uint64_t i = 0; i < block; ++i) {
        at[i] = static_cast<double>(samples[i]);
    }
}

void SampleSpatializerImpl::Source::pushSilence() {
    // Silence also moves the source to azimuth 0 and distance 0, without the minimum-distance
    // clamp that the other pushes apply.
    double* at = grow(0.0, 0.0);
    std::fill(at, at + context_->blockSize(), 0.0);
}

void SampleSpatializerImpl::Source::consume(uint64_t n) {
    queue_.consume(n);
}

// ---- Implementation

SampleSpatializerImpl::SampleSpatializerImpl(std::shared_ptr<BinauralContext> context)
    : context_(std::move(context)) {}

SampleSpatializerImpl::~SampleSpatializerImpl() = default;

SampleSpatializerImpl::SampleSpatializerImpl(const SampleSpatializerImpl& other) {
    copyFrom(other);
}

SampleSpatializerImpl& SampleSpatializerImpl::operator=(const SampleSpatializerImpl& other) {
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

void SampleSpatializerImpl::copyFrom(const SampleSpatializerImpl& other) {
    // The context is shared rather than cloned, because sources and speakers refer to it by plain
    // pointer.
    context_ = other.context_;
    sources_.clear();
    for (const auto& [id, source] : other.sources_) {
        sources_.emplace(id, source->clone());
    }
    freeIds_ = other.freeIds_;
    speakers_.clear();
    // Maps each original speaker to its clone. Without the rebinding below, a cloned pair would go
    // on working with the other object's speakers.
    std::unordered_map<const Speaker*, Speaker*> counterpart;
    for (const auto& speaker : other.speakers_) {
        speakers_.push_back(speaker->clone());
        counterpart[speaker.get()] = speakers_.back().get();
    }
    pairs_.clear();
    for (const auto& pair : other.pairs_) {
        pairs_.push_back(pair->clone());
        pairs_.back()->assignSpeakers(counterpart[pair->first()], counterpart[pair->second()]);
    }
    // The table holds pair positions, which the copy keeps.
    pairTable_ = other.pairTable_;
    binaural_ = other.binaural_;
}

uint64_t SampleSpatializerImpl::addSource() {
    // The most recently freed id is reused first, otherwise the largest plus one: with 1, 2 and 3
    // in use, removing 2 makes the next two ids 2 and 4. An unused id below the largest is thus
    // always in freeIds_.
    uint64_t id = 1;
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        freeIds_.pop_back();
    } else if (!sources_.empty()) {
        id = sources_.rbegin()->first + 1;
    }
    sources_[id] = newSource(context_.get());
    return id;
}

void SampleSpatializerImpl::removeSource(uint64_t id) {
    auto it = sources_.find(id);
    // Leaving early keeps an id from entering freeIds_ twice, which would later hand it to two
    // sources.
    if (it == sources_.end()) {
        return;
    }
    freeIds_.push_back(id);
    sources_.erase(it);
}

size_t SampleSpatializerImpl::sourceCount() const {
    return sources_.size();
}

void SampleSpatializerImpl::sourceIds(std::vector<uint64_t>& ids) const {
    ids.clear();
    for (const auto& entry : sources_) {
        ids.push_back(entry.first);
    }
}

const SampleSpatializerImpl::Source* SampleSpatializerImpl::source(uint64_t id) const {
    auto it = sources_.find(id);
    return it == sources_.end() ? nullptr : it->second.get();
}

bool SampleSpatializerImpl::setSpeakers(const std::vector<PolarCoordinates>& layout,
                                        std::vector<uint64_t>& order, std::string& error) {
    // All checks run before the speakers are touched, so a rejected layout leaves the current one
    // in place. A single speaker has no neighbour to pair with.
    if (layout.size() == 1) {
        error = kOneSpeakerError;
        return false;
    }
    for (size_t i = 0; i < layout.size(); ++i) {
        const double azimuth = layout[i].azimuth;
        // The pair table spans half a turn each way; anything else has no bucket.
        if (!(azimuth >= kMinimumLayoutAzimuth && azimuth <= kMaximumLayoutAzimuth)) {
            std::ostringstream text;
            text << kAzimuthOutOfRangeError << azimuth;
            error = text.str();
            return false;
        }
        for (size_t j = i + 1; j < layout.size(); ++j) {
            // Equal azimuths would share one entry in sortedIndex below and leave the sorted order
            // undecided.
            if (azimuth == layout[j].azimuth) {
                std::ostringstream text;
                text << kSameAzimuthError << azimuth;
                error = text.str();
                return false;
            }
        }
    }

    // Pairs go first because they point at the speakers.
    pairs_.clear();
    speakers_.clear();

    // The ears get no pairs, and the order is simply left, then right.
    if (layout.empty()) {
        binaural_ = true;
        speakers_.push_back(newSpeaker(context_.get(), 0.0, 0.0));
        speakers_.push_back(newSpeaker(context_.get(), 0.0, 0.0));
        order = {0, 1};
        return true;
    }

    binaural_ = false;
    for (const auto& entry : layout) {
        speakers_.push_back(newSpeaker(context_.get(), entry.azimuth, entry.distance));
    }
    // Azimuths are distinct here, so the order needs no stable sort.
    std::sort(speakers_.begin(), speakers_.end(),
              [](const auto& a, const auto& b) { return a->azimuth() < b->azimuth(); });
    const size_t n = speakers_.size();
    std::vector<double> azimuths;
    std::unordered_map<double, uint64_t> sortedIndex;
    for (size_t i = 0; i < n; ++i) {
        azimuths.push_back(speakers_[i]->azimuth());
        sortedIndex[speakers_[i]->azimuth()] = i;
        // Each speaker is joined to the next and the last wraps to the first: -110, -30, 30, 110
        // gives three pairs across the front and sides and a fourth, 110 with -110, behind. Two
        // speakers give two pairs of the same speakers in opposite order.
        pairs_.push_back(newSpeakerPair(speakers_[i].get(), speakers_[(i + 1) % n].get()));
    }
    pairTable_.build(azimuths);
    for (auto& pair : pairs_) {
        pair->prepare();
    }
    order.resize(n);
    for (size_t k = 0; k < n; ++k) {
        // Tells the caller which output index belongs to each layout entry: 30, -110, 110, -30
        // yields 2, 0, 3, 1. The lookup needs azimuth() to return exactly the value given in the
        // layout.
        order[k] = sortedIndex[layout[k].azimuth];
    }
    return true;
}

void SampleSpatializerImpl::restoreEarsIfNeeded() {
    // Builds the ears if binaural output is set but they do not exist yet. An empty layout passes
    // every check, so the result and the error text can be ignored.
    if (binaural_ && speakers_.size() != 2) {
        std::vector<uint64_t> order;
        std::string error;
        setSpeakers({}, order, error);
    }
}

SpeakerPair* SampleSpatializerImpl::pairFor(double azimuth) const {
    // The table works in degrees while sources use radians. Binaural mode has no pairs, so any
    // index then gives null and callers must test for it.
    const size_t index = pairTable_.pairAt(toDegrees(azimuth));
    return index < pairs_.size() ? pairs_[index].get() : nullptr;
}

void SampleSpatializerImpl::pushSamples(uint64_t id, const Vector<double>& samples, double azimuth,
                                        double distance) {
    auto it = sources_.find(id);
    if (it == sources_.end()) {
        return;
    }
    // Raises a nearer source to the minimum distance before it is stored, so a distance of 0 from
    // the caller does not reach the source.
    it->second->pushSamples(samples, azimuth, std::max(distance, context_->minimumDistance()));
}

void SampleSpatializerImpl::pushFloatSamples(uint64_t id, const float* samples, double azimuth,
                                             double distance) {
    auto it = sources_.find(id);
    if (it == sources_.end()) {
        return;
    }
    it->second->pushFloatSamples(samples, azimuth, std::max(distance, context_->minimumDistance()));
}

void SampleSpatializerImpl::pushSilence(uint64_t id) {
    auto it = sources_.find(id);
    if (it != sources_.end()) {
        it->second->pushSilence();
    }
}

void SampleSpatializerImpl::readSpeakerOutput(uint64_t index, Vector<double>& out) {
    // The vector's size is the number of samples asked for. If the speaker cannot deliver that
    // many, or the index is unknown, the vector keeps its old contents and no error is reported.
    if (index >= speakers_.size() || !speakers_[index]->canRead(out.size())) {
        return;
    }
    speakers_[index]->readOutput(out);
}

void SampleSpatializerImpl::readFloatSpeakerOutput(uint64_t index, float* out) {
    // The caller's array must have room for a full block; it is left untouched when the read is
    // refused.
    const uint64_t block = context_->blockSize();
    if (index >= speakers_.size() || !speakers_[index]->canRead(block)) {
        return;
    }
    speakers_[index]->readFloatOutput(out, block);
}

}  // namespace msm
