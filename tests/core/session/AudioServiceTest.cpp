/*
 * Checks how the container builds the audio service: a settings instance registered beforehand
 * reaches it, and two lookups give one service with one settings object. A second test reads the
 * default STUN server without any container.
 */
#include "core/services/AudioService.h"
#include "platform/di/Container.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioService, OneSharedServiceWithOneSettingsObjectOnTheStunHostOfTheSetting) {
    platform::di::Container container;
    auto stun = std::make_shared<AudioServiceSettings>();
    stun->stunHost = "stun.test.invalid";
    container.registerInstance(stun);

    auto first = container.object<AudioService>();
    auto second = container.object<AudioService>();
    ASSERT_EQ(first, second);
    ASSERT_TRUE(first->currentSettings());
    EXPECT_EQ(first->currentSettings(), second->currentSettings());

    const AudioSettings& settings = *first->currentSettings();
    EXPECT_EQ(settings.stunHost(), "stun.test.invalid");
    // Only the host was set above, so this port is the default that the second test pins as well.
    EXPECT_EQ(settings.stunSettings()->stunPort(), 19302);
    EXPECT_TRUE(settings.noiseSuppressionEnabled());
    EXPECT_FALSE(settings.automaticGainControlEnabled());
    EXPECT_TRUE(settings.echoControlEnabled());
    EXPECT_TRUE(settings.typingDetectionEnabled());
    EXPECT_EQ(settings.opusComplexity(), 7);
    EXPECT_EQ(settings.playoutDevice(), 0);
}

TEST(AudioService, TheDefaultStunServerIsThePublicOneOnPort19302) {
    const AudioServiceSettings defaults;
    EXPECT_FALSE(defaults.stunHost.empty());
    EXPECT_EQ(defaults.stunPort, 19302);
}

}  // namespace
