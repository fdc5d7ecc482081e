/*
 * Checks plain values and return codes: codec records with their bit rates, device texts held in
 * fixed-size arrays, default audio settings, and the camera classes on a machine that has no
 * camera. The first three tests build an object and read it back at once. The camera test is a
 * sequence in which start, stop and resize calls act on one capture object, so its checks depend
 * on their order.
 */
#include "Media/engine/AudioDevice.h"
#include "Media/engine/AudioSettings.h"
#include "Media/engine/SendCodec.h"
#include "Media/engine/VideoCaptureMacQTKitInfoObjC.h"
#include "Media/engine/VideoCaptureMacQTKitObjC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ombrel::test {
namespace {

TEST(SendCodec, RecordsAndBitRatesByQuality) {
    struct Case {
        int kind;
        int quality;
        const char* name;
        int payload, frequency, packet, rate;
    };
    // Kinds 0 and 1 both select Opus and kind 3 selects iSAC. Opus quality 5 gives 48000 and
    // quality 1 gives 12000, while 0 and 6 lie just outside the range and give -1. For iSAC,
    // qualities 4 and 5 share 32000.
    for (Case c :
         {Case{1, 5, "opus", 111, 48000, 960, 48000}, Case{1, 1, "opus", 111, 48000, 960, 12000},
          Case{0, 3, "opus", 111, 48000, 960, 24000}, Case{3, 5, "isac", 103, 16000, 480, 32000},
          Case{3, 4, "isac", 103, 16000, 480, 32000}, Case{3, 2, "isac", 103, 16000, 480, 16000},
          Case{1, 0, "opus", 111, 48000, 960, -1}, Case{1, 6, "opus", 111, 48000, 960, -1}}) {
        auto kind = SendCodec::select(c.kind, false);
        auto record = SendCodec::record(kind);
        EXPECT_STREQ(record.plname, c.name);
        EXPECT_EQ(record.pltype, c.payload);
        EXPECT_EQ(record.plfreq, c.frequency);
        EXPECT_EQ(record.pacsize, c.packet);
        EXPECT_EQ(record.channels, 1u);
        EXPECT_EQ(SendCodec::bitRate(kind, c.quality), c.rate) << c.kind << "/" << c.quality;
        EXPECT_TRUE(SendCodec::matches(record, kind));
    }
    // The second argument overrides the kind: 1 alone selects Opus, but with true it selects iSAC.
    EXPECT_EQ(SendCodec::select(1, true), SendCodec::Kind::Isac);
    EXPECT_FALSE(
        SendCodec::matches(SendCodec::record(SendCodec::Kind::Opus), SendCodec::Kind::Isac));
}

TEST(AudioDevice, TextsAreCutToTheirSizeWithATerminator) {
    std::string longName(300, 'a');
    auto device = AudioDevice::make(3, longName, "id");
    EXPECT_EQ(device.index, 3);
    EXPECT_EQ(std::strlen(device.name), 127u);
    EXPECT_STREQ(device.uniqueId, "id");
    // A two-byte character across the cut is left out whole.
    std::string accented = std::string(126, 'b') + "\xc3\xa9" + "tail";
    // The two-byte character would fill bytes 126 and 127, but only 127 text bytes fit, so the
    // text stops at 126 rather than keep half a character.
    auto cut = AudioDevice::make(1, accented, accented);
    EXPECT_EQ(std::strlen(cut.name), 126u);
    EXPECT_EQ(std::strlen(cut.uniqueId), 126u);
    // A four-byte index plus two 128-byte texts make 260, with no padding between them.
    EXPECT_EQ(sizeof(AudioDevice), 260u);
}

TEST(AudioSettings, DefaultsAndStunHost) {
    AudioSettings settings(std::make_shared<StunSettings>("stun.example.org", 19302));
    EXPECT_TRUE(settings.noiseSuppressionEnabled());
    EXPECT_FALSE(settings.automaticGainControlEnabled());
    EXPECT_TRUE(settings.echoControlEnabled());
    EXPECT_TRUE(settings.typingDetectionEnabled());
    EXPECT_EQ(settings.opusComplexity(), 7);
    EXPECT_EQ(settings.playoutDevice(), 0);
    EXPECT_TRUE(settings.delegate().expired());
    EXPECT_EQ(settings.stunHost(), "stun.example.org");
    EXPECT_EQ(settings.echoControlMode(), 1);
    settings.setEchoControlEnabled(false);
    EXPECT_EQ(settings.echoControlMode(), 0);

    AudioSettings without(nullptr);
    EXPECT_FALSE(without.stunHost().has_value());
}

// No camera here: the lists are empty and nothing fails.
TEST(CameraCapture, WithoutCamerasNothingIsSelectedAndNothingFails) {
    EXPECT_TRUE(platform::video::VideoCaptureDevices::list("/nonexistent").empty());
    VideoCaptureMacQTKitInfoObjC info;
    const std::int32_t count = info.getCaptureDeviceCount();
    char name[64] = {1};
    char id[64] = {1};
    // The count itself is used as the index, which is one past the last device, so the lookup must
    // answer -1.
    EXPECT_EQ(info.getDeviceNamesFromIndex(std::uint32_t(count), name, sizeof name, id, sizeof id,
                                           nullptr, 0),
              -1);
    EXPECT_EQ(info.displayCaptureSettingsDialogBoxWithDevice(nullptr, nullptr, nullptr, 0, 0), 0);

    VideoCaptureMacQTKitObjC capture;
    EXPECT_EQ(capture.frameWidth(), 352);
    EXPECT_EQ(capture.frameHeight(), 288);
    EXPECT_EQ(capture.frameRate(), 30);
    EXPECT_FALSE(capture.setCaptureDeviceById(nullptr));
    EXPECT_FALSE(capture.setCaptureDeviceById(""));
    EXPECT_FALSE(capture.setCaptureDeviceById("no-such-camera"));
    EXPECT_EQ(capture.stopCapture(), 0);  // without a start: nothing
    EXPECT_FALSE(capture.capturing());
    EXPECT_EQ(capture.startCapture(), 0);
    // A second start also succeeds and starts are not counted: the single stop below ends
    // capturing. No camera was selected at this point, yet starting still reports 0.
    EXPECT_EQ(capture.startCapture(), 0);
    EXPECT_TRUE(capture.capturing());
    EXPECT_EQ(capture.stopCapture(), 0);
    EXPECT_FALSE(capture.capturing());
    // Height comes before width in this call, so 480 must come back from frameHeight and 640 from
    // frameWidth.
    EXPECT_EQ(capture.setCaptureHeight(480, 640, 15), 0);
    EXPECT_EQ(capture.frameWidth(), 640);
    EXPECT_EQ(capture.frameHeight(), 480);
    EXPECT_EQ(capture.frameRate(), 15);
}

}  // namespace
}  // namespace ombrel::test
