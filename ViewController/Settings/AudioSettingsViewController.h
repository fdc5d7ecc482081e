#pragma once

#include "ViewController/Controls/SelectViewDelegate.h"
#include "ViewController/Settings/BaseSettingsViewController.h"
#include "ViewController/Sound/AudioDeviceChoice.h"
#include "ViewController/Sound/AudioDevices.h"
#include "ViewController/Sound/SoundPlayer.h"
#include "platform/audio/AudioDeviceInfo.h"
#include "platform/audio/MicrophoneLevelStream.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LevelMeter;
class NSButtonColor;
class NSViewColor;
class QLabel;
class SelectListViewController;

namespace Ui {
class AudioSettingsViewController;
}

// The "Audio" tab of the settings window: the microphone, the speakers and the
// ringing device, each chosen from a list of its own and remembered by name (the
// speakers and the ringing device also by unique id) in the user defaults, with a
// live level for each, a test sound for the two outputs and the calibration of the
// microphone's input volume. Every choice is announced as "updateSelectedDevices".
// A stored name that no longer names a device falls back to the system default.
//
// The names are those of the device module of the configured backend, as the media
// engine lists them, so that the conference window finds them again. While the tab
// is shown, a capture stream of its own measures the chosen microphone. Main thread.
class AudioSettingsViewController : public BaseSettingsViewController, public SelectViewDelegate {
    Q_OBJECT

  public:
    struct Settings {
        // How often the three levels are read, and the microphone's is checked
        // during a calibration.
        std::chrono::milliseconds levelInterval{100};
        // How long a calibration lasts, and how long its completion text stays.
        std::chrono::milliseconds calibrationDuration{5000};
        std::chrono::milliseconds completionTextDuration{5000};
    };

    static void declareInjections(platform::di::Injections<AudioSettingsViewController>& in) {
        in.inherit<BaseSettingsViewController>();
        in.property("audioDevices", &AudioSettingsViewController::audioDevices_);
        in.property("soundPlayer", &AudioSettingsViewController::soundPlayer_);
    }

    static constexpr const char* kMicroSelectedKey = ombrel::ui::kAudioMicroSelectedKey;
    static constexpr const char* kSpeakerSelectedKey = ombrel::ui::kAudioSpeakerSelectedKey;
    static constexpr const char* kSpeakerUIDSelectedKey = ombrel::ui::kAudioSpeakerUIDSelectedKey;
    static constexpr const char* kRingingSelectedKey = ombrel::ui::kAudioRingingSelectedKey;
    static constexpr const char* kRingingUIDSelectedKey = ombrel::ui::kAudioRingingUIDSelectedKey;
    // The media engine keeps this many bytes of a device's name.
    static constexpr std::size_t kEngineNameBytes = 127;

    AudioSettingsViewController();
    ~AudioSettingsViewController() override;

    static const Settings& settings();
    static void setSettings(const Settings& settings);

    void awakeFromNib() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;

    // The buttons' actions.
    void startCalibration();
    void testSpeakersAction();
    void testRingingAction();
    void resetDevicesSelection();

    // SelectViewDelegate: a choice in one of the three lists.
    void selectItem(std::size_t index, const std::shared_ptr<std::vector<QString>>& array) override;

    // A device was plugged in or out (forwarded by the settings window).
    void devicesDidChangeAdd();
    void devicesDidChangeRemove();
    // The settings window's Apply and Cancel.
    void stopAllTests();

    void refreshDevices();
    void displayMicros();
    void displaySpeakers();
    void displayRinging();
    std::optional<platform::audio::AudioDeviceInfo> getAudioDeviceFromName(const QString& name);
    void setSelectedAudioDevice(std::optional<platform::audio::AudioDeviceInfo> device);
    void setSelectedSpeakersAudioDevice(const QString& name);
    void setSelectedRingingDevice(const QString& name);
    // The microphones, read on first use and at each refresh.
    const std::vector<platform::audio::AudioDeviceInfo>& audioDevices();
    const std::optional<platform::audio::AudioDeviceInfo>& selectedAudioDevice() const {
        return audioDeviceInput_;
    }

    // The levels, on the 0 to 20 scale of the indicators.
    void updateMicrosLevels();
    void updateSpeakersLevels();
    void updateRingingLevels();
    float currentInputLevel() const { return currentInputLevel_; }
    // 20 x 10^(mean x 0.05) of the channels' average powers in dB; 0 without any.
    static float microphoneLevel(const std::vector<float>& averagePowers);
    static float soundLevel(float averagePower);

    void updateInputLevel();
    void stopCalibration();
    void hideCalibrationDoneText();

    // A name as the media engine lists it: at most kEngineNameBytes, whole characters.
    static std::string engineName(const std::string& name);

    const std::shared_ptr<std::vector<QString>>& microsArray() const { return microsArray_; }
    const std::shared_ptr<std::vector<QString>>& speakersArray() const { return speakersArray_; }
    const std::shared_ptr<std::vector<QString>>& ringingArray() const { return ringingArray_; }
    SelectListViewController* microsListViewController() const;
    SelectListViewController* speakersListViewController() const;
    SelectListViewController* ringingListViewController() const;
    LevelMeter* microphoneLevelMeter() const;
    LevelMeter* speakersLevelMeter() const;
    LevelMeter* ringingLevelMeter() const;
    NSButtonColor* microphoneCalibrateButton() const;
    NSButtonColor* speakersTestButton() const;
    NSButtonColor* ringingTestButton() const;
    NSButtonColor* resetButton() const;
    QLabel* textCalibrating() const;
    NSViewColor* microsViewContainer() const;
    int speakersLoopIteration() const { return speakersLoopIteration_; }
    bool levelStreamRunning() const { return levelStream_ && levelStream_->running(); }

  signals:
    // The microphones were read anew.
    void audioDevicesChanged();

  private:
    SelectListViewController* makeList(QPointer<SelectListViewController>& list,
                                       NSViewColor& container);
    // The devices of each direction with the system's default, under the engine's names.
    ombrel::ui::AudioDeviceChoice microphoneChoice();
    ombrel::ui::AudioDeviceChoice outputChoice();
    // Each output name once, the first of its devices standing for it.
    static void fillOutputNames(const ombrel::ui::AudioDeviceChoice& outputs,
                                std::vector<QString>& names);
    // Chooses among `devices` by the name stored under `nameKey` and marks the choice's
    // row; a choice that fell back to the system default is stored there when asked.
    ombrel::ui::AudioDeviceChoice::Choice showChoice(SelectListViewController& list,
                                                     const ombrel::ui::AudioDeviceChoice& devices,
                                                     const char* nameKey, bool storeDefault,
                                                     std::string_view direction);
    // The output's unique id, logged with its name and backend.
    std::string uidOfOutput(const platform::audio::AudioDeviceInfo& device);
    // The microphone that is measured, or the one the list shows as chosen.
    std::optional<platform::audio::AudioDeviceInfo> chosenMicrophone();
    void updateCalibrateButton();
    void attachInput(const std::optional<platform::audio::AudioDeviceInfo>& device);
    void speakersSoundDidFinishPlaying();
    void prepareTestSounds();
    static std::optional<QString> storedName(const char* key);
    // The stored text, "" when there is none.
    static std::string storedText(const char* key);
    static void store(const QString& text, const char* key);

    std::unique_ptr<Ui::AudioSettingsViewController> ui_;
    std::shared_ptr<ombrel::ui::AudioDevices> audioDevices_;
    std::shared_ptr<ombrel::ui::SoundPlayer> soundPlayer_;

    std::shared_ptr<std::vector<QString>> microsArray_ = std::make_shared<std::vector<QString>>();
    std::shared_ptr<std::vector<QString>> speakersArray_ = std::make_shared<std::vector<QString>>();
    std::shared_ptr<std::vector<QString>> ringingArray_ = std::make_shared<std::vector<QString>>();
    QPointer<SelectListViewController> microsList_;
    QPointer<SelectListViewController> speakersList_;
    QPointer<SelectListViewController> ringingList_;

    std::vector<platform::audio::AudioDeviceInfo> microphones_;
    bool audioDevicesRead_ = false;
    std::optional<platform::audio::AudioDeviceInfo> audioDeviceInput_;
    // Exists only while the tab is shown, as the capture session does.
    std::unique_ptr<platform::audio::MicrophoneLevelStream> levelStream_;

    QTimer microsLevelTimer_;
    QTimer speakersLevelTimer_;
    QTimer ringingLevelTimer_;
    QTimer calibrationLeftTimer_;
    QTimer calibrationTimer_;
    float currentInputLevel_ = 0;
    std::string calibratedMicrophone_;

    std::shared_ptr<ombrel::ui::Sound> testSpeakersPlayer_;
    std::shared_ptr<ombrel::ui::Sound> testRingingPlayer_;
    int speakersLoopIteration_ = 0;
};
