// The audio tab on the virtual device: its lists and stored choices, the levels, the
// calibration and the test sounds.
#include "ViewController/Controls/LevelMeter.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/SelectListViewCell.h"
#include "ViewController/Controls/SelectListViewController.h"
#include "ViewController/Settings/AudioSettingsViewController.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Settings/SettingsViewController.h"
#include "ViewController/Shell/NotificationCenter.h"
#include "ViewController/Sound/AudioDeviceSoundPlayer.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/SignalGenerator.h"
#include "platform/audio/VirtualAudioDevice.h"
#include "tests/ViewController/app/AppFixture.h"
#include "tests/ViewController/support/FakeSoundPlayer.h"
#include "tests/ViewController/support/UiTest.h"

#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::FakeSoundPlayer;
using ombrel::testing::UiTest;
using platform::audio::AudioDeviceInfo;
using platform::audio::SignalGenerator;
using platform::audio::VirtualAudioDevice;
using Tab = AudioSettingsViewController;

// Two microphones share a name, so a stored name alone means the first of them, usb-1. SetUp makes
// line-in the one without a volume control.
const std::vector<AudioDeviceInfo> kMicrophones = {{"Built-in Microphone", "builtin-mic"},
                                                   {"USB Microphone", "usb-1"},
                                                   {"USB Microphone", "usb-2"},
                                                   {"Line In", "line-in"}};
// Three outputs but two names: the speaker and ringing lists show Headset once, and choosing it
// means headset-1.
const std::vector<AudioDeviceInfo> kOutputs = {
    {"Speakers", "speakers"}, {"Headset", "headset-1"}, {"Headset", "headset-2"}};

// Works with two kinds of virtual device: module_ supplies the lists and holds the volumes, while
// the modules from captureModule supply the sound that is measured. Sounds go to a fake player
// unless a test replaces it before makeTab.
class AudioSettingsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // The tab's intervals are static and would carry over into later tests, so they are kept
        // here and put back in TearDown.
        previousSettings_ = Tab::settings();
        platform::audio::VirtualAudioDeviceSettings settings;
        // Halfway, so that a microphone raised to 1.0 by a calibration can be told from one that
        // was left alone.
        settings.recordingVolume = 0.5f;
        settings.recordingDevicesWithoutVolume = {"line-in"};
        module_ = std::make_shared<VirtualAudioDevice>(settings);
        module_->init(nullptr);
        module_->plugDevices(kMicrophones, kOutputs);
        // The factory reads source_ when it is called, not here. It captures the fixture, which
        // therefore has to outlive the tab.
        container().registerInstance(std::make_shared<ombrel::ui::AudioDevices>(
            module_, [this] { return captureModule(); }));
        // posted_ counts the notifications, so a test can check both that a change was announced
        // and that it was announced once.
        ombrel::ui::NotificationCenter::defaultCenter().addObserver(
            &observer_, QStringLiteral("updateSelectedDevices"), [this] { ++posted_; });
    }

    void TearDown() override {
        tab_.reset();
        Tab::setSettings(previousSettings_);
        UiTest::TearDown();
    }

    // The module of the tab's own capture stream: the microphone hears `source_`.
    std::shared_ptr<platform::audio::AudioDeviceModule> captureModule() {
        // A separate device with a volume of its own: lowering a volume on module_ does not make
        // this signal quieter. It lists all of kMicrophones even after a test has unplugged some
        // from module_.
        platform::audio::VirtualAudioDeviceSettings settings;
        settings.recordingDevices = kMicrophones;
        settings.captureSource = source_;
        auto module = std::make_shared<VirtualAudioDevice>(settings);
        module->init(nullptr);
        return module;
    }

    // Stored choices, intervals and a different soundPlayer_ must be set before this call, because
    // the player is registered here and awakeFromNib makes the first display, which reads and
    // fills in the stored choices.
    Tab& makeTab() {
        container().registerInstance<ombrel::ui::SoundPlayer>(soundPlayer_);
        tab_ = container().object<Tab>();
        tab_->resize(520, 500);
        tab_->awakeFromNib();
        return *tab_;
    }

    // A missing key and a value that is not a string both give nullopt. An empty string stays a
    // value, which the reset test relies on to tell "" from a key that was never stored.
    static std::optional<std::string> stored(const char* key) {
        auto value = SettingsService::stringForKey(key);
        return value && value->is_string() ? std::optional(value->get<std::string>())
                                           : std::nullopt;
    }
    static void store(const char* key, const std::string& text) {
        SettingsService::setString(text, std::string(key));
    }

    static std::vector<QString> names(const std::shared_ptr<std::vector<QString>>& array) {
        return *array;
    }

    bool logged(const std::string& text) const {
        for (const auto& line : log().lines()) {
            if (line.text == text) {
                return true;
            }
        }
        return false;
    }
    int loggedCount(const std::string& text) const {
        int count = 0;
        for (const auto& line : log().lines()) {
            count += line.text == text ? 1 : 0;
        }
        return count;
    }

    float volumeOf(const std::string& uniqueId) const {
        // -1 is no valid volume, so a failed read cannot pass for one.
        float volume = -1;
        EXPECT_TRUE(module_->recordingVolume(uniqueId, volume, nullptr)) << uniqueId;
        return volume;
    }

    std::shared_ptr<VirtualAudioDevice> module_;
    // Half of full amplitude, which the tab's scale of 0 to 20 shows as 10.
    std::shared_ptr<SignalGenerator> source_ =
        std::make_shared<SignalGenerator>(SignalGenerator::tone(440.0, 0.5));
    std::shared_ptr<FakeSoundPlayer> fakePlayer_ = std::make_shared<FakeSoundPlayer>();
    // The same object as fakePlayer_, seen through the interface the tab uses. A test that assigns
    // another player here leaves fakePlayer_ unused.
    std::shared_ptr<ombrel::ui::SoundPlayer> soundPlayer_ = fakePlayer_;
    std::shared_ptr<Tab> tab_;
    QObject observer_;
    int posted_ = 0;
    Tab::Settings previousSettings_;
};

TEST_F(AudioSettingsTest, TheFirstDisplayStoresTheDefaultsAndListsEachOutputNameOnce) {
    Tab& tab = makeTab();
    EXPECT_EQ(names(tab.microsArray()),
              (std::vector<QString>{"Built-in Microphone", "USB Microphone", "USB Microphone",
                                    "Line In"}));
    EXPECT_EQ(names(tab.speakersArray()), (std::vector<QString>{"Speakers", "Headset"}));
    EXPECT_EQ(names(tab.ringingArray()), (std::vector<QString>{"Speakers", "Headset"}));
    EXPECT_EQ(tab.microsListViewController()->datasArray(), tab.microsArray()) << "the very array";

    EXPECT_EQ(stored(Tab::kMicroSelectedKey), "Built-in Microphone");
    EXPECT_EQ(stored(Tab::kSpeakerSelectedKey), "Speakers");
    // At the first display the two outputs are stored differently: the speakers by name without an
    // id, the ringing by id without a name. The next assertions check the other half.
    EXPECT_FALSE(SettingsService::stringForKey(Tab::kSpeakerUIDSelectedKey));
    EXPECT_FALSE(SettingsService::stringForKey(Tab::kRingingSelectedKey));
    EXPECT_EQ(stored(Tab::kRingingUIDSelectedKey), "speakers");
    EXPECT_EQ(tab.speakersListViewController()->defaultRow(), "Speakers");
    // Filling in defaults is not a choice by the user and is not announced.
    EXPECT_EQ(posted_, 0);

    // The first of two outputs of one name gives its UID.
    tab.selectItem(1, tab.speakersArray());
    EXPECT_EQ(stored(Tab::kSpeakerSelectedKey), "Headset");
    EXPECT_EQ(stored(Tab::kSpeakerUIDSelectedKey), "headset-1");
    tab.selectItem(1, tab.ringingArray());
    EXPECT_EQ(stored(Tab::kRingingUIDSelectedKey), "headset-1");
    EXPECT_EQ(posted_, 2);
}

// Only names are stored beforehand; the first display derives the ids from them. The three keys
// then behave differently when the device goes, and the assertions below set out that difference.
TEST_F(AudioSettingsTest, AStoredNameTheDevicesLostFallsBackToTheDefault) {
    store(Tab::kMicroSelectedKey, "USB Microphone");
    store(Tab::kSpeakerSelectedKey, "Headset");
    store(Tab::kRingingSelectedKey, "Headset");
    Tab& tab = makeTab();
    EXPECT_EQ(stored(Tab::kSpeakerUIDSelectedKey), "headset-1");
    EXPECT_EQ(stored(Tab::kRingingUIDSelectedKey), "headset-1");
    EXPECT_EQ(tab.microsListViewController()->defaultRow(), "USB Microphone");

    // The headset goes, with its microphones.
    module_->plugDevices({kMicrophones[0], kMicrophones[3]}, {kOutputs[0]});
    // The handler is called directly, as this fixture does not connect the module's changes to the
    // tab.
    tab.devicesDidChangeRemove();
    EXPECT_EQ(posted_, 1);
    EXPECT_TRUE(logged("notif:USB Microphone"));
    // usb-1 and usb-2 are both gone and share a name, so the same line is logged twice.
    EXPECT_EQ(loggedCount("notif:USB Microphone"), 2) << "one line per device";
    EXPECT_FALSE(logged("notif:Line In"));
    EXPECT_EQ(stored(Tab::kMicroSelectedKey), "Built-in Microphone");
    EXPECT_EQ(stored(Tab::kSpeakerSelectedKey), "Speakers");
    EXPECT_EQ(stored(Tab::kSpeakerUIDSelectedKey), "headset-1") << "the id of the gone headset";
    EXPECT_EQ(tab.ringingListViewController()->defaultRow(), "Speakers");
    EXPECT_EQ(stored(Tab::kRingingUIDSelectedKey), "speakers");
    EXPECT_EQ(stored(Tab::kRingingSelectedKey), "Headset") << "the name key keeps the old name";

    module_->plugDevices(kMicrophones, kOutputs);
    tab.devicesDidChangeAdd();
    EXPECT_EQ(posted_, 2);
    // The ringing name key still says Headset, so the returning device is chosen again. The
    // speaker key was overwritten with Speakers when the headset went, and has no such memory.
    EXPECT_EQ(tab.ringingListViewController()->defaultRow(), "Headset");
}

// Reset writes empty strings instead of removing the keys, so the expected value is "" and not
// nullopt. The display that follows then fills in the defaults as a first display does, except
// that the speaker id and the ringing name stay empty.
TEST_F(AudioSettingsTest, ResetStoresNothingThenTheDefaultsWithoutANotification) {
    store(Tab::kSpeakerSelectedKey, "Headset");
    Tab& tab = makeTab();
    tab.resetButton()->click();
    EXPECT_EQ(stored(Tab::kMicroSelectedKey), "Built-in Microphone");
    EXPECT_EQ(stored(Tab::kSpeakerSelectedKey), "Speakers");
    EXPECT_EQ(stored(Tab::kSpeakerUIDSelectedKey), "") << "until a name is stored and shown";
    EXPECT_EQ(stored(Tab::kRingingSelectedKey), "");
    EXPECT_EQ(stored(Tab::kRingingUIDSelectedKey), "speakers");
    EXPECT_EQ(posted_, 0);
}

TEST_F(AudioSettingsTest, EveryClickedChoiceIsLoggedStoredAndPosted) {
    Tab& tab = makeTab();
    tab.show();
    struct Case {
        SelectListViewController* list;
        int row;
        std::string line;
        const char* key;
        std::string value;
    };
    // Each row differs from the default, so a click that did nothing would leave the old value and
    // fail. Microphone row 2 is the second of its name, yet the stored value is the name alone.
    for (const Case& c :
         {Case{tab.microsListViewController(), 2, "Select audio device : USB Microphone",
               Tab::kMicroSelectedKey, "USB Microphone"},
          Case{tab.speakersListViewController(), 1, "Select speakers device : Headset",
               Tab::kSpeakerSelectedKey, "Headset"},
          Case{tab.ringingListViewController(), 1, "Select ringing device : Headset",
               Tab::kRingingSelectedKey, "Headset"}}) {
        SCOPED_TRACE(c.line);
        // Compared with the count before the click, so that each choice has to post exactly once,
        // whatever the earlier cases posted.
        const int before = posted_;
        QTest::mouseClick(c.list->cellAtRow(c.row), Qt::LeftButton, {}, QPoint(30, 10));
        processEvents();
        EXPECT_TRUE(logged(c.line));
        EXPECT_EQ(stored(c.key), c.value);
        EXPECT_EQ(posted_, before + 1);
        EXPECT_EQ(c.list->defaultRow(), QString::fromStdString(c.value));
    }
}

// The channels are averaged in decibels and the mean is then turned into an amplitude. For {0,
// -12.0412} the mean is -6.0206 dB, an amplitude of 0.5 and a level of 10; averaging the
// amplitudes 1 and 0.25 would give 12.5 instead. No channels at all give 0.
TEST_F(AudioSettingsTest, TheMicrophoneLevelIsTwentyTimesTheAmplitude) {
    struct Case {
        std::vector<float> powers;
        float level;
    };
    for (const Case& c : {Case{{}, 0.0f}, Case{{0.0f}, 20.0f}, Case{{-6.0206f, -6.0206f}, 10.0f},
                          Case{{0.0f, -12.0412f}, 10.0f}, Case{{-160.0f}, 0.0f}}) {
        EXPECT_NEAR(Tab::microphoneLevel(c.powers), c.level, 1e-3) << c.powers.size();
    }
    EXPECT_NEAR(Tab::soundLevel(-6.0206f), 10.0f, 1e-3);
}

TEST_F(AudioSettingsTest, TheLiveLevelsFollowTheChosenMicrophoneWhileTheTabIsShown) {
    // The second value is how long a calibration lasts and the third how long its closing text
    // stays. Both are long here, since only the levels matter.
    Tab::setSettings({20ms, 5000ms, 5000ms});
    Tab& tab = makeTab();
    tab.updateMicrosLevels();
    EXPECT_EQ(tab.currentInputLevel(), 0.0f) << "no stream before the tab shows";
    tab.viewDidAppear();
    EXPECT_TRUE(tab.levelStreamRunning());
    // The tone's amplitude of 0.5 times 20 gives 10. The first readings may be lower, so the test
    // waits until the level settles.
    ASSERT_TRUE(
        processEventsUntil([&] { return std::abs(tab.currentInputLevel() - 10.0f) < 0.2f; }));
    // The meter runs from 0 to 1, so a level of 10 out of 20 is 0.5.
    EXPECT_NEAR(tab.microphoneLevelMeter()->level(), 0.5, 0.01);
    tab.viewWillDisappear();
    EXPECT_FALSE(tab.levelStreamRunning());

    // Without a microphone nothing is measured.
    module_->plugDevices({}, kOutputs);
    // The last level was about 10, so the 0 below shows that the tab clears it and does not keep
    // an old reading.
    tab.devicesDidChangeRemove();
    tab.viewDidAppear();
    tab.updateMicrosLevels();
    EXPECT_EQ(tab.currentInputLevel(), 0.0f);
}

TEST_F(AudioSettingsTest, CalibrationLowersTheChosenMicrophoneOnly) {
    // A loud microphone.
    source_->setAmplitude(1.0);
    // Ten seconds keep the calibration from ending by itself during the ticks made by hand. The
    // 400 ms for the closing text are short because the test waits for it to go.
    Tab::setSettings({20ms, 10000ms, 400ms});
    store(Tab::kMicroSelectedKey, "USB Microphone");
    Tab& tab = makeTab();
    tab.viewDidAppear();
    // Full amplitude gives a level near 20. The ticks lower the volume only while the microphone
    // is loud, so the test waits for that first.
    ASSERT_TRUE(processEventsUntil([&] { return tab.currentInputLevel() > 19.0f; }));
    EXPECT_TRUE(tab.microphoneCalibrateButton()->isEnabled());

    tab.startCalibration();
    // The calibration starts from full volume, not from the 0.5 the device had. The stored name
    // means the first of its two microphones, usb-1.
    EXPECT_EQ(volumeOf("usb-1"), 1.0f);
    EXPECT_TRUE(tab.microphoneCalibrateButton()->isInProgress());
    EXPECT_EQ(tab.textCalibrating()->text(),
              "Please speak normaly for 5 seconds, while we are calibrating your microphone");
    // Two seconds of ticks while loud, without the event loop in between.
    for (int tick = 0; tick < 20; ++tick) {
        // Each tick multiplies the volume by 0.9: 1, 0.9, 0.81 and so on, down to about 0.1216
        // after twenty. With the event loop at rest, the tab's own timer cannot add a tick and
        // upset the count.
        tab.updateInputLevel();
    }
    EXPECT_NEAR(volumeOf("usb-1"), std::pow(0.9, 20), 1e-5);
    EXPECT_NEAR(volumeOf("usb-1"), 0.12, 0.005);
    EXPECT_EQ(volumeOf("builtin-mic"), 0.5f) << "the default microphone is left alone";

    // A second press ends the calibration at once.
    tab.startCalibration();
    EXPECT_FALSE(tab.microphoneCalibrateButton()->isInProgress());
    EXPECT_EQ(tab.textCalibrating()->text(), "Calibration complete, thank you.");
    // Within the completion text's time a press only renews the text.
    const float after = volumeOf("usb-1");
    tab.startCalibration();
    EXPECT_FALSE(tab.microphoneCalibrateButton()->isInProgress());
    // Three presses so far: the first started a calibration, the second ended it and the third,
    // made while the closing text was up, went through the stop again. That gives one start and
    // two stops.
    EXPECT_EQ(loggedCount("startCalibration"), 1);
    EXPECT_EQ(loggedCount("stopCalibration"), 2);
    EXPECT_EQ(volumeOf("usb-1"), after);
    // A new calibration can begin only after the text has gone.
    ASSERT_TRUE(processEventsUntil([&] { return tab.textCalibrating()->isHidden(); }));

    // A calibration ends by itself, its timer's ticks having lowered the volume.
    Tab::setSettings({20ms, 300ms, 400ms});
    tab.startCalibration();
    ASSERT_TRUE(
        processEventsUntil([&] { return !tab.microphoneCalibrateButton()->isInProgress(); }));
    EXPECT_EQ(tab.textCalibrating()->text(), "Calibration complete, thank you.");
    // A single tick takes the volume from 1 to 0.9, so anything below 0.95 proves that the timer
    // ticked at least once, without depending on how often.
    EXPECT_LT(volumeOf("usb-1"), 0.95f);

    // A microphone without a volume control cannot be calibrated.
    tab.selectItem(3, tab.microsArray());
    EXPECT_FALSE(tab.microphoneCalibrateButton()->isEnabled());
}

TEST_F(AudioSettingsTest, TheSpeakerTestPlaysFourTimesOnTheStoredDevice) {
    store(Tab::kSpeakerSelectedKey, "Headset");
    Tab& tab = makeTab();
    // The fake hands out the same sound object to the test and the tab, so finishing it here is
    // what the tab sees as the end of a play.
    auto sound = fakePlayer_->sound("ombrel_reaching_out");
    ASSERT_NE(sound, nullptr);
    tab.speakersTestButton()->click();
    EXPECT_TRUE(tab.speakersTestButton()->isInProgress());
    // The first three endings each lead to another play and the button stays in progress; the
    // fourth ending, after the loop, finishes the test. Events are processed each time so that the
    // tab can react to the ending.
    for (int play = 1; play < 4; ++play) {
        sound->finish();
        processEvents();
        EXPECT_TRUE(tab.speakersTestButton()->isInProgress());
    }
    sound->finish();
    processEvents();
    EXPECT_FALSE(tab.speakersTestButton()->isInProgress());
    EXPECT_EQ(sound->playedOn(), std::vector<std::string>(4, "headset-1"));

    // A press while it plays ends it at once.
    tab.speakersTestButton()->click();
    tab.speakersTestButton()->click();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(tab.speakersTestButton()->isInProgress());
    processEvents();
    // Four plays from the first test and one from the press that was cut short. Events ran in
    // between, so a stopped sound does not count as finished and start the next play.
    EXPECT_EQ(sound->playedOn().size(), 5u);
    EXPECT_FALSE(tab.speakersTestButton()->isInProgress());
}

TEST_F(AudioSettingsTest, TheRingingTestPlaysOnceAndStopAllTestsEndsEverything) {
    Tab& tab = makeTab();
    auto ringing = fakePlayer_->sound("ombrel_incoming_call_tremon");
    auto speakers = fakePlayer_->sound("ombrel_reaching_out");
    tab.viewDidAppear();
    tab.ringingTestButton()->click();
    ringing->finish();
    processEvents();
    EXPECT_EQ(ringing->playedOn(), std::vector<std::string>{"speakers"});
    EXPECT_TRUE(tab.ringingTestButton()->isInProgress()) << "until pressed again";

    // The sound had ended although the button still showed progress, so this press starts it again
    // instead of stopping it.
    tab.ringingTestButton()->click();
    EXPECT_TRUE(ringing->isPlaying());
    tab.speakersTestButton()->click();
    tab.stopAllTests();
    EXPECT_FALSE(ringing->isPlaying());
    EXPECT_FALSE(speakers->isPlaying());
    EXPECT_FALSE(tab.ringingTestButton()->isInProgress());
    EXPECT_FALSE(tab.speakersTestButton()->isInProgress());
    // The level stream was started by viewDidAppear and not by a test, yet stopAllTests ends it as
    // well.
    EXPECT_FALSE(tab.levelStreamRunning());
    processEvents();
    // Still one play after events have run: stopping cancels the remaining repeats of the speaker
    // test.
    EXPECT_EQ(speakers->playedOn().size(), 1u);
}

TEST_F(AudioSettingsTest, TheTestLevelsRiseWhileASoundPlays) {
    auto sink = std::make_shared<platform::audio::MemorySink>();
    platform::audio::AudioDeviceSettings settings;
    settings.backend = platform::audio::AudioBackend::Virtual;
    settings.virtualDevice.playoutSink = sink;
    settings.virtualDevice.playoutDevices = kOutputs;
    // A player that really renders sound replaces the fake, because the meters need a signal to
    // measure. It is assigned before makeTab, which registers it, and its output goes to memory.
    soundPlayer_ = std::make_shared<ombrel::ui::AudioDeviceSoundPlayer>(settings);
    Tab::setSettings({20ms, 5000ms, 5000ms});
    Tab& tab = makeTab();
    tab.viewDidAppear();
    processEvents();
    // The meter is checked at rest first, so that the rise below can only come from the test
    // sound.
    EXPECT_LT(tab.speakersLevelMeter()->level(), 0.01);
    tab.speakersTestButton()->click();
    EXPECT_TRUE(processEventsUntil([&] { return tab.speakersLevelMeter()->level() > 0.05; }));
    tab.ringingTestButton()->click();
    EXPECT_TRUE(processEventsUntil([&] { return tab.ringingLevelMeter()->level() > 0.05; }));
    tab.stopAllTests();
}

}  // namespace

namespace {

using ombrel::testing::AppFixture;

// Uses the whole application instead of a tab alone, to cover the path from the device module to
// the tab.
class AudioDevicesChangeTest : public AppFixture {};

// Start-up step 13: a plugging reaches the tab through the application and the
// settings window, from the module's thread by way of the main queue.
TEST_F(AudioDevicesChangeTest, APluggingReachesTheAudioTab) {
    launch();
    // The module is the one the application was wired with. Plugging devices into any other would
    // not reach the tab.
    auto module = std::dynamic_pointer_cast<VirtualAudioDevice>(
        container().object<ombrel::ui::AudioDevices>()->module());
    ASSERT_NE(module, nullptr);
    int posted = 0;
    QObject observer;
    ombrel::ui::NotificationCenter::defaultCenter().addObserver(
        &observer, QStringLiteral("updateSelectedDevices"), [&] { ++posted; });
    // Taken before the plugging, since the names of the devices that go are needed for the log
    // line checked below.
    const auto microphones = module->recordingDevices();
    module->plugDevices({{"Headset Microphone", "headset-mic"}}, kOutputs);
    // The change crosses from another thread, so its effect has to be waited for. The stored
    // microphone is gone by then and the only one left becomes the choice.
    ASSERT_TRUE(processEventsUntil([&] { return posted == 1; }));
    EXPECT_EQ(SettingsService::stringForKey("audioMicroSelected"),
              nlohmann::json("Headset Microphone"));
    auto hasLine = [&](const std::string& text) {
        const auto lines = log().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& l) { return l.text == text; });
    };
    EXPECT_TRUE(hasLine("notif:" + microphones.at(0).name));

    // A plugging that only adds: the same displays, no line of a gone device.
    module->plugDevices({{"Headset Microphone", "headset-mic"}, {"Dock", "dock-mic"}}, kOutputs);
    ASSERT_TRUE(processEventsUntil([&] { return posted == 2; }));
    EXPECT_FALSE(hasLine("notif:Headset Microphone"));
    // A change that neither adds nor removes (a new default) tells nobody.
    module->plugDevices({{"Headset Microphone", "headset-mic"}, {"Dock", "dock-mic"}}, kOutputs);
    // Gives a notification that might have been queued the chance to arrive before the count is
    // read.
    processEvents();
    EXPECT_EQ(posted, 2);
}

// Not a check: with OMBREL_APP_SCREENSHOTS naming a folder, and on a real X server
// (xvfb-run with QT_QPA_PLATFORM=xcb), the Audio tab in the settings window: its lists
// with their chosen rows and live levels, a calibration and its end, and the tests in
// progress, for looking at.
TEST_F(AudioDevicesChangeTest, Screenshots) {
    const char* folder = std::getenv("OMBREL_APP_SCREENSHOTS");
    if (folder == nullptr) {
        GTEST_SKIP() << "OMBREL_APP_SCREENSHOTS names no folder";
    }
    platform::audio::VirtualAudioDeviceSettings settings;
    settings.recordingVolume = 0.8f;
    auto module = std::make_shared<VirtualAudioDevice>(settings);
    module->init(nullptr);
    module->plugDevices(kMicrophones, kOutputs);
    auto source = std::make_shared<SignalGenerator>(SignalGenerator::tone(440.0, 0.6));
    // Registered before launch, so that the application takes up these devices. The factory holds
    // its own reference to the signal source.
    container().registerInstance(std::make_shared<ombrel::ui::AudioDevices>(module, [source] {
        platform::audio::VirtualAudioDeviceSettings capture;
        capture.recordingDevices = kMicrophones;
        capture.captureSource = source;
        auto device = std::make_shared<VirtualAudioDevice>(capture);
        device->init(nullptr);
        return std::shared_ptr<platform::audio::AudioDeviceModule>(device);
    }));
    // A choice other than the default, so that the picture shows a chosen row that is not the
    // first.
    SettingsService::setString(std::string("Headset"), std::string(Tab::kSpeakerSelectedKey));
    launch();
    auto shoot = [&](const char* name) {
        settle();
        // The condition is never true, so this runs events for the full 400 ms and lets the level
        // meters move before the picture is taken.
        processEventsUntil([] { return false; }, 400ms);
        QWidget& window = *app().window();
        const QRect area = window.frameGeometry();
        // Grabs that part of the screen and not the widget, so that the window frame is included;
        // the window must therefore be visible and within the screen.
        const QPixmap shot =
            window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        // A folder that does not exist makes the save fail, and with it the test.
        EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + "/settings-audio-" + name + ".png"))
            << name;
    };
    app().window()->move(20, 20);
    app().displaySettings(true);
    Tab& tab = *app().settingsViewController()->audioSettingsViewController();
    shoot("lists");
    tab.startCalibration();
    shoot("calibrating");
    // A second call while a calibration runs ends it at once, which brings up the closing text for
    // the next picture.
    tab.startCalibration();
    shoot("calibration-done");
    tab.speakersTestButton()->click();
    tab.ringingTestButton()->click();
    shoot("tests");
    tab.stopAllTests();
}

}  // namespace
