// The cost of one 10 ms block at 48000 Hz for 1, 8 and 32 sources: the engine's
// spectral and temporal kinds for two ears, and the same scene rendered by
// OpenAL Soft's HRTF mixer through its loopback device, in one run so the
// figures can be compared as ratios. The spectral kind once more at the high
// playout rates whose blocks are no multiple of its frame (1920 at 192 kHz, 1764 at
// 176.4 kHz): a block renders four times the frames of a 48 kHz one, and must cost
// the same however long the run.

#include "Media/spatial/SampleSpatializer.h"

#include <benchmark/benchmark.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = kRate / 100;

std::vector<float> noise(size_t length, unsigned seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-0.3f, 0.3f);
    std::vector<float> x(length);
    for (auto& v : x) {
        v = uniform(generator);
    }
    return x;
}

// Sources spread around the listener at distances from 1 to 4.
double azimuthOf(int source, int count) {
    return -std::numbers::pi + 2.0 * std::numbers::pi * (source + 0.5) / count;
}
double distanceOf(int source) {
    return 1.0 + 0.1 * (source % 31);
}

void renderEngine(benchmark::State& state, int32_t kind, int sources, int rate) {
    const int block = rate / 100;
    SampleSpatializer spatializer(static_cast<uint64_t>(block), kind, 1024, rate);
    std::vector<uint64_t> ids;
    for (int s = 0; s < sources; ++s) {
        ids.push_back(spatializer.addSource());
    }
    const auto voice = noise(static_cast<size_t>(block) * 100, 1);
    msm::Vector<double> left(block), right(block);
    size_t at = 0;
    for (auto _ : state) {
        for (int s = 0; s < sources; ++s) {
            spatializer.pushFloatSamples(ids[s], voice.data() + at, azimuthOf(s, sources),
                                         distanceOf(s));
        }
        spatializer.process();
        spatializer.readSpeakerOutput(0, left);
        spatializer.readSpeakerOutput(1, right);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        at = (at + block) % (voice.size() - block);
    }
    state.counters["blocks_per_s"] =
        benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SpectralEngine(benchmark::State& state) {
    renderEngine(state, SampleSpatializer::kSpectral, static_cast<int>(state.range(0)), kRate);
}
void BM_TemporalEngine(benchmark::State& state) {
    renderEngine(state, 0, static_cast<int>(state.range(0)), kRate);
}
// Arguments: playout rate, sources.
void BM_SpectralEngineAtRate(benchmark::State& state) {
    renderEngine(state, SampleSpatializer::kSpectral, static_cast<int>(state.range(1)),
                 static_cast<int>(state.range(0)));
}

// OpenAL Soft with its HRTF on a loopback device: no audio hardware, the
// caller pulls the mixed stereo block.
class OpenALScene {
  public:
    explicit OpenALScene(int sources) {
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (open == nullptr || render_ == nullptr) {
            return;
        }
        device_ = open(nullptr);
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY,
                                     kRate,
                                     ALC_HRTF_SOFT,
                                     ALC_TRUE,
                                     ALC_MONO_SOURCES,
                                     64,
                                     0};
        context_ = alcCreateContext(device_, attributes);
        alcMakeContextCurrent(context_);
        ALCint status = 0;
        alcGetIntegerv(device_, ALC_HRTF_STATUS_SOFT, 1, &status);
        hrtf_ = status == ALC_HRTF_ENABLED_SOFT;

        const auto voice = noise(kBlock * 100, 1);
        alGenBuffers(1, &buffer_);
        alBufferData(buffer_, AL_FORMAT_MONO_FLOAT32, voice.data(),
                     static_cast<ALsizei>(voice.size() * sizeof(float)), kRate);
        sources_.resize(sources);
        alGenSources(sources, sources_.data());
        for (int s = 0; s < sources; ++s) {
            const double azimuth = azimuthOf(s, sources);
            const double distance = distanceOf(s);
            alSourcei(sources_[s], AL_BUFFER, static_cast<ALint>(buffer_));
            alSourcei(sources_[s], AL_LOOPING, AL_TRUE);
            // OpenAL looks down -z with +x to the right.
            alSource3f(sources_[s], AL_POSITION, static_cast<ALfloat>(distance * std::sin(azimuth)),
                       0.0f, static_cast<ALfloat>(-distance * std::cos(azimuth)));
            alSourcePlay(sources_[s]);
        }
    }
    ~OpenALScene() {
        if (context_ != nullptr) {
            alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
            alDeleteBuffers(1, &buffer_);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_ != nullptr) {
            alcCloseDevice(device_);
        }
    }

    bool ready() const { return context_ != nullptr && hrtf_; }
    void render(float* stereo) { render_(device_, stereo, kBlock); }

  private:
    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool hrtf_ = false;
    ALuint buffer_ = 0;
    std::vector<ALuint> sources_;
};

void BM_OpenALSoftHrtf(benchmark::State& state) {
    OpenALScene scene(static_cast<int>(state.range(0)));
    if (!scene.ready()) {
        state.SkipWithError("OpenAL Soft loopback device with HRTF is not available");
        return;
    }
    std::vector<float> stereo(2 * kBlock);
    for (auto _ : state) {
        scene.render(stereo.data());
        benchmark::DoNotOptimize(stereo.data());
    }
    state.counters["blocks_per_s"] =
        benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SpectralEngine)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_SpectralEngineAtRate)->Args({176400, 8})->Args({192000, 8});
BENCHMARK(BM_TemporalEngine)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_OpenALSoftHrtf)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
