/*
 * Loads the bundled images and sounds by name and checks that their contents are usable. Images
 * are compared by pixel size; sounds are decoded from WAV data and checked for format, length and
 * loudness. Unknown names must give an empty result, not a failure.
 */
#include "ViewController/Resources/Resources.h"
#include "platform/audio/WavFile.h"
#include "tests/ViewController/support/UiTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>

namespace {

using ombrel::testing::UiTest;

class ResourcesTest : public UiTest {};

TEST_F(ResourcesTest, EveryNamedImageLoads) {
    struct Image {
        const char* name;
        QSize size;
    };
    // The names are passed exactly as listed, some with ".png" and some without, and imageNamed()
    // has to find both kinds.
    const std::vector<Image> images{
        {"statusBar", {22, 22}},           {"wait4[1].png", {64, 50}},
        {"wait4[2].png", {64, 50}},        {"wait4[3].png", {64, 50}},
        {"wait4[4].png", {64, 50}},        {"wait4[5].png", {64, 50}},
        {"wait4[6].png", {64, 50}},        {"wait4[7].png", {64, 50}},
        {"disclosure_close", {13, 13}},    {"disclosure_open", {13, 13}},
        {"defaultavatar.png", {128, 128}}, {"imageview_dropdown.png", {20, 20}},
        {"deleteContactPicker", {18, 18}},
    };
    for (const Image& image : images) {
        QPixmap loaded = ombrel::ui::imageNamed(image.name);
        EXPECT_EQ(loaded.size(), image.size) << image.name;
    }
    EXPECT_NE(ombrel::ui::imageNamed("wait4[1].png").toImage(),
              ombrel::ui::imageNamed("wait4[2].png").toImage())
        << "each frame of the waiting animation is a frame of its own";
    // A missing image is a null pixmap plus a log entry, so the caller goes on and the log names
    // the gap.
    EXPECT_TRUE(ombrel::ui::imageNamed("no such image").isNull());
    EXPECT_TRUE(log().contains("The image \"no such image\" is missing"));
}

TEST_F(ResourcesTest, EverySoundIsAWavOfOurOwnTones) {
    for (const char* name : {"ombrel_Login", "ombrel_Logout_Quit", "ombrel_reaching_out",
                             "ombrel_incoming_call_tremon", "ombrel_notifications_invitations"}) {
        SCOPED_TRACE(name);
        QByteArray data = ombrel::ui::soundDataNamed(name);
        ASSERT_FALSE(data.isEmpty());
        platform::Error error;
        auto audio = platform::audio::readWavData(
            std::span(reinterpret_cast<const unsigned char*>(data.constData()),
                      static_cast<std::size_t>(data.size())),
            name, &error);
        // Stops here on a decoding error, with its description, because the checks below read the
        // decoded audio.
        ASSERT_TRUE(audio.has_value()) << error.description;
        EXPECT_EQ(audio->sampleRate, 48000u);
        EXPECT_EQ(audio->channels, 1u);
        // 48000 / 5 = 9600 frames last a fifth of a second only at the rate checked above.
        EXPECT_GT(audio->frames(), 48000u / 5) << "at least a fifth of a second";
        // Compared by magnitude, since a wave swings both ways: -20000 is louder than 15000. The
        // iterator yields the signed sample, hence std::abs again below.
        auto loudest = std::max_element(audio->samples.begin(), audio->samples.end(),
                                        [](auto a, auto b) { return std::abs(a) < std::abs(b); });
        EXPECT_GT(std::abs(*loudest), 8000) << "audible";
        EXPECT_LT(std::abs(*loudest), 32000) << "not clipped";
    }
    EXPECT_TRUE(ombrel::ui::soundDataNamed("ombrel_no_such_sound").isEmpty());
}

}  // namespace
