// Built and decoded messages are read from several threads at once: their first size
// computation, their encoding, and the first use of roots and registries.
#include "GeneratorTest.pb.h"
#include "tests/protocol/generator/TestMessages.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Runs eight threads against one shared message, or one shared registry, and compares what each of
// them saw with a value the test thread works out itself. Every thread writes only the vector
// element at its own index, and the expectations run after the threads are joined, so the results
// need no lock. The vectors are sized before the threads start and must not grow while they run.
constexpr int kThreads = 8;

// Each thread gets its own copy of `work` and its index. The function returns only after joining
// them all, which lets callers capture their locals by reference.
template <class Work>
void runTogether(Work work) {
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back(work, i);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

TEST(MessageConcurrency, FirstSizeAndEncodingOfASharedMessageAgreeOnEveryThread) {
    auto envelope = OMTestEnvelope::builder()
                        .setMessageId(5)
                        .setExtension(OMGeneratorTestRoot::joinRequest(), sampleJoinRequest())
                        .build();
    // The reference is encoded from a second message built from the first. Encoding `envelope`
    // itself here would compute its size before the threads start, and the concurrent first
    // computation would go untested.
    const std::string reference = OMTestEnvelope::builderWithPrototype(*envelope).build()->encode();
    std::vector<std::string> frames(kThreads);
    std::vector<int32_t> sizes(kThreads);
    runTogether([&](int i) {
        sizes[static_cast<std::size_t>(i)] = envelope->serializedSize();
        // Odd threads take the delimited path and cut off the size prefix. Cutting two bytes is
        // right only for encodings of 128 to 16383 bytes, so the sample must stay in that range.
        frames[static_cast<std::size_t>(i)] =
            (i % 2 == 0) ? envelope->encode() : envelope->encodeDelimited().substr(2);
    });
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(sizes[static_cast<std::size_t>(i)], static_cast<int32_t>(reference.size()));
        EXPECT_EQ(frames[static_cast<std::size_t>(i)], reference);
    }
}

TEST(MessageConcurrency, RootsAndRegistriesAreMadeOnceWhenFirstUsedTogether) {
    const std::string bytes =
        OMTestEnvelope::builder()
            .setExtension(OMGeneratorTestRoot::joinRequest(), sampleJoinRequest(1))
            .build()
            ->encode();
    std::vector<const OMExtensionRegistry*> registries(kThreads);
    std::vector<int> found(kThreads);  // not vector<bool>, whose elements share words
    runTogether([&](int i) {
        const OMExtensionRegistry& registry = OMGeneratorTestRoot::extensionRegistry();
        // The address is kept rather than a copy, since equal addresses are what show that one
        // registry was made.
        registries[static_cast<std::size_t>(i)] = &registry;
        auto decoded = OMTestEnvelope::parseFromData(bytes, registry);
        found[static_cast<std::size_t>(i)] = static_cast<int>(
            decoded != nullptr && decoded->hasExtension(OMGeneratorTestRoot::joinRequest()));
    });
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(registries[static_cast<std::size_t>(i)],
                  &OMGeneratorTestRoot::extensionRegistry());
        EXPECT_TRUE(found[static_cast<std::size_t>(i)]);
    }
}

}  // namespace
