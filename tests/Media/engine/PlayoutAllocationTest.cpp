#include "Media/engine/AudioManager.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "tests/Media/engine/ToneEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Counts the allocations of the thread that asks for them, so that the engine's own
// threads in this program do not count. Every form of new and delete is replaced, so
// that no block crosses from the runtime's allocator to ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) {
        ++allocations;
    }
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
    if (counting) {
        ++allocations;
    }
    auto alignment = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return operator new(size, align);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace ombrel::test {
namespace {

// The playout callback runs on the device's real-time thread: once the first block
// at a rate has sized the resamplers, it allocates nothing, the echo canceller's
// reverse stream included.
TEST(PlayoutCallback, AllocatesNothingOnceRunning) {
    auto device = std::make_shared<platform::audio::VirtualAudioDevice>();
    device->init(nullptr);
    ToneEngine engine(device);
    auto manager = AudioManager::create(1, device);
    manager->attachVoiceEngine(&engine);
    for (int i = 0; i < 8; ++i) {
        engine.setTone(i, 300.0 + 100.0 * i, 0.1);
        manager->assignPeer("peer" + std::to_string(i), i);
    }
    struct Case {
        std::uint32_t rate;
        std::size_t channels;
    };
    for (Case c : {Case{48000, 2}, Case{44100, 2}, Case{48000, 1}}) {
        std::vector<std::int16_t> buffer(c.rate / 100 * c.channels);
        std::size_t written = 0;
        manager->needMorePlayData(c.rate / 100, 2, c.channels, c.rate, buffer.data(), written,
                                  nullptr, nullptr);
        allocations = 0;
        counting = true;
        for (int block = 0; block < 50; ++block) {
            manager->needMorePlayData(c.rate / 100, 2, c.channels, c.rate, buffer.data(), written,
                                      nullptr, nullptr);
        }
        counting = false;
        EXPECT_EQ(allocations, 0) << c.rate << " Hz, " << c.channels << " channels";
        EXPECT_EQ(written, c.rate / 100);
    }
    EXPECT_GE(engine.reverseBlocks(), 150u);
    manager->shutdown();
}

}  // namespace
}  // namespace ombrel::test
