/*
 * Turns stored device names into selected rows, level readings and test playback for one settings
 * tab. A choice takes one path: selectItem tells which list was clicked, a setter stores the name,
 * and the matching display method chooses again from that stored name, so the stored settings
 * carry the state and the widgets follow. awakeFromNib fills the lists and loads the sounds;
 * viewDidAppear creates the microphone stream and starts the level timers, and viewWillDisappear
 * undoes both. A calibration joins the two halves: one timer reads the level left by the
 * microphone's level timer and lowers the input volume, while a second timer ends the run.
 */
#include "ViewController/Settings/AudioSettingsViewController.h"

#include "ViewController/Controls/LevelMeter.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/SelectListViewController.h"
#include "ViewController/Layout/NSUITools.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Shell/NotificationCenter.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "platform/log/Log.h"
#include "ui_AudioSettingsViewController.h"

#include <QLabel>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view kTag = "AudioSettings";
const QString kUpdateSelectedDevices = QStringLiteral("updateSelectedDevices");
const QString kSpeakersSound = QStringLiteral("ombrel_reaching_out");
const QString kRingingSound = QStringLiteral("ombrel_incoming_call_tremon");
const QString kCalibratingText =
    QStringLiteral("Please speak normaly for 5 seconds, while we are calibrating your microphone");
const QString kCalibrationDoneText = QStringLiteral("Calibration complete, thank you.");
// During a calibration, a level above this lowers the input volume by the factor.
constexpr float kCalibrationLevel = 9.0f;
// Applied at each loud tick, so the steps multiply: 1.0 becomes 0.9, then 0.81, then about 0.73.
constexpr double kCalibrationFactor = 0.9;
// Counts the replays after the first play, so 3 makes the sound play four times when nobody stops
// it.
constexpr int kSpeakersRepetitions = 3;
// The indicators show 0 to 1; the levels run from 0 to 20.
constexpr double kLevelScale = 20.0;

// One instance for the whole program, made on the first call. Timers and the level stream take
// their intervals when they are started or created, so a later change reaches them only at the
// next start.
AudioSettingsViewController::Settings& currentSettings() {
    static AudioSettingsViewController::Settings settings;
    return settings;
}

void log(const QString& line) {
    platform::log::info(kTag, line.toStdString());
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

using Basis = ombrel::ui::AudioDeviceChoice::Basis;

bool contains(const std::vector<QString>& names, const QString& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// setupUi creates the widgets and so must run before the connections. The injected members are
// still null at this point, which is why the work that needs devices or sounds waits for
// awakeFromNib.
AudioSettingsViewController::AudioSettingsViewController()
    : ui_(std::make_unique<Ui::AudioSettingsViewController>()) {
    ui_->setupUi(this);
    connect(ui_->microphoneCalibrateButton, &QPushButton::clicked, this,
            [this] { startCalibration(); });
    connect(ui_->speakersTestButton, &QPushButton::clicked, this, [this] { testSpeakersAction(); });
    connect(ui_->ringingTestButton, &QPushButton::clicked, this, [this] { testRingingAction(); });
    connect(ui_->resetButton, &QPushButton::clicked, this, [this] { resetDevicesSelection(); });
    connect(&microsLevelTimer_, &QTimer::timeout, this, [this] { updateMicrosLevels(); });
    connect(&speakersLevelTimer_, &QTimer::timeout, this, [this] { updateSpeakersLevels(); });
    connect(&ringingLevelTimer_, &QTimer::timeout, this, [this] { updateRingingLevels(); });
    connect(&calibrationTimer_, &QTimer::timeout, this, [this] { updateInputLevel(); });
    // This timer ends one phase at a time; the other four keep their repeating default.
    calibrationLeftTimer_.setSingleShot(true);
    ui_->textCalibrating->hide();
}

// The players are shared and may outlive the tab, so both are stopped here. The speakers' handler
// is removed before the stop, so that a finish reported by the stop cannot start another
// repetition. The body stands in this file because the unique_ptr needs the complete Ui type to
// delete it.
AudioSettingsViewController::~AudioSettingsViewController() {
    if (testSpeakersPlayer_) {
        testSpeakersPlayer_->setFinishedHandler({});
        testSpeakersPlayer_->stop();
    }
    if (testRingingPlayer_) {
        testRingingPlayer_->stop();
    }
}

const AudioSettingsViewController::Settings& AudioSettingsViewController::settings() {
    return currentSettings();
}

void AudioSettingsViewController::setSettings(const Settings& settings) {
    currentSettings() = settings;
}

SelectListViewController* AudioSettingsViewController::microsListViewController() const {
    return microsList_;
}
SelectListViewController* AudioSettingsViewController::speakersListViewController() const {
    return speakersList_;
}
SelectListViewController* AudioSettingsViewController::ringingListViewController() const {
    return ringingList_;
}
LevelMeter* AudioSettingsViewController::microphoneLevelMeter() const {
    return ui_->microphoneLevelMeter;
}
LevelMeter* AudioSettingsViewController::speakersLevelMeter() const {
    return ui_->speakersLevelMeter;
}
LevelMeter* AudioSettingsViewController::ringingLevelMeter() const {
    return ui_->ringingLevelMeter;
}
NSButtonColor* AudioSettingsViewController::microphoneCalibrateButton() const {
    return ui_->microphoneCalibrateButton;
}
NSButtonColor* AudioSettingsViewController::speakersTestButton() const {
    return ui_->speakersTestButton;
}
NSButtonColor* AudioSettingsViewController::ringingTestButton() const {
    return ui_->ringingTestButton;
}
NSButtonColor* AudioSettingsViewController::resetButton() const {
    return ui_->resetButton;
}
QLabel* AudioSettingsViewController::textCalibrating() const {
    return ui_->textCalibrating;
}
NSViewColor* AudioSettingsViewController::microsViewContainer() const {
    return ui_->microsViewContainer;
}

// Creation.

void AudioSettingsViewController::awakeFromNib() {
    BaseSettingsViewController::awakeFromNib();
    // A message under the list, not a heading as the tab's other labels are.
    ui_->textCalibrating->setFont(Theme::defaultFontOfSize(13));
    QStringList names;
    for (const auto& device : audioDevices()) {
        names << qs(device.name);
    }
    log(QStringLiteral("myAudioDevices:(%1)").arg(names.join(QStringLiteral(", "))));
    // No stream exists before viewDidAppear, so on this first pass the lists are filled and a
    // default may be stored without a microphone being opened.
    displayMicros();
    displaySpeakers();
    displayRinging();
    prepareTestSounds();
    // The calibrate button is left out: its look depends on the chosen microphone and is set by
    // updateCalibrateButton.
    for (NSButtonColor* button :
         {ui_->speakersTestButton, ui_->ringingTestButton, ui_->resetButton}) {
        button->select();
    }
    for (LevelMeter* meter :
         {ui_->microphoneLevelMeter, ui_->speakersLevelMeter, ui_->ringingLevelMeter}) {
        meter->setBorderColor(ombrelMediumGreyColor());
    }
    updateCalibrateButton();
}

// Makes the list on first use and returns the same one afterwards, so the display methods can call
// it at every refresh. The QPointer turns null if the widget is destroyed, and the next call then
// builds a new one. The delegate is passed as a weak pointer, so the list does not keep the tab
// alive.
SelectListViewController* AudioSettingsViewController::makeList(
    QPointer<SelectListViewController>& list, NSViewColor& container) {
    if (!list) {
        list = new SelectListViewController(&container);
        list->setDelegate(weakAs<AudioSettingsViewController>());
        container.setBorder(1.0, ombrelMediumGreyColor());
        container.setCornerRadius(0);
        NSUITools::autoEdgeView(list, &container);
    }
    return list;
}

// Guarded by the speakers' player: once that is loaded, later calls do nothing. Only the speakers'
// sound gets a finished handler, because its repetitions are driven from there. The handler holds
// the tab weakly, as the tab owns the player and a strong capture would form a cycle.
void AudioSettingsViewController::prepareTestSounds() {
    if (!soundPlayer_ || testSpeakersPlayer_) {
        return;
    }
    testSpeakersPlayer_ = soundPlayer_->soundNamed(kSpeakersSound);
    testRingingPlayer_ = soundPlayer_->soundNamed(kRingingSound);
    if (testSpeakersPlayer_) {
        const std::weak_ptr<AudioSettingsViewController> weak =
            weakAs<AudioSettingsViewController>();
        testSpeakersPlayer_->setFinishedHandler([weak](bool) {
            if (auto self = weak.lock()) {
                self->speakersSoundDidFinishPlaying();
            }
        });
    }
}

// Showing.

void AudioSettingsViewController::viewDidAppear() {
    // This only creates the stream; attachInput starts it once a microphone is known. Without a
    // stream the microphone's level reads 0.
    if (!levelStream_ && audioDevices_) {
        if (auto module = audioDevices_->makeStreamModule()) {
            levelStream_ = std::make_unique<platform::audio::MicrophoneLevelStream>(
                std::move(module), settings().levelInterval);
        } else {
            platform::log::warning(kTag, "No device module for the microphone's level");
        }
    }
    // Passing the current device again is not idle: the new stream is not running yet, so
    // attachInput starts it. With no current device, displayMicros chooses one from the stored
    // name. The argument is copied, so attachInput may reset the member it came from.
    setSelectedAudioDevice(selectedAudioDevice());
    for (QTimer* timer : {&microsLevelTimer_, &speakersLevelTimer_, &ringingLevelTimer_}) {
        timer->start(settings().levelInterval);
    }
}

// audioDeviceInput_ is kept although the stream goes, so the next viewDidAppear resumes with the
// same microphone.
void AudioSettingsViewController::viewWillDisappear() {
    for (QTimer* timer : {&microsLevelTimer_, &speakersLevelTimer_, &ringingLevelTimer_}) {
        timer->stop();
    }
    levelStream_.reset();
}

// The device lists.

std::string AudioSettingsViewController::engineName(const std::string& name) {
    if (name.size() <= kEngineNameBytes) {
        return name;
    }
    // Reading name[end] is valid because the name is longer than the limit. If byte 127 is the
    // second byte of a character that starts at 126, end steps back to 126 and that character is
    // dropped whole.
    std::size_t end = kEngineNameBytes;
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

const std::vector<platform::audio::AudioDeviceInfo>& AudioSettingsViewController::audioDevices() {
    // A flag is tested instead of an empty list, so that a machine without microphones is not
    // asked again at every call.
    if (!audioDevicesRead_) {
        refreshDevices();
    }
    return microphones_;
}

void AudioSettingsViewController::refreshDevices() {
    // Set before anything else, because the selection below can reach displayMicros, which calls
    // audioDevices() again. With the flag still false that call would come back here without end.
    audioDevicesRead_ = true;
    microphones_.clear();
    if (audioDevices_ && audioDevices_->module()) {
        for (auto device : audioDevices_->module()->recordingDevices()) {
            // Cut on the way in, so that the rows, the stored names and later lookups all use the
            // same shortened form.
            device.name = engineName(device.name);
            microphones_.push_back(std::move(device));
        }
    }
    emit audioDevicesChanged();
    // Presence is judged by unique id, since two microphones may share a name. When the measured
    // one is gone, or there was none, passing nullopt stops an attached stream and lets
    // displayMicros choose a replacement.
    const bool inputPresent =
        audioDeviceInput_ &&
        std::any_of(microphones_.begin(), microphones_.end(), [&](const auto& device) {
            return device.uniqueId == audioDeviceInput_->uniqueId;
        });
    if (!inputPresent) {
        setSelectedAudioDevice(std::nullopt);
    }
}

std::optional<platform::audio::AudioDeviceInfo> AudioSettingsViewController::getAudioDeviceFromName(
    const QString& name) {
    return microphoneChoice().deviceNamed(name.toStdString());
}

std::optional<QString> AudioSettingsViewController::storedName(const char* key) {
    // A missing value and one that is not a string both give nullopt, while a stored empty string
    // comes back as an engaged empty value. storedText makes these cases one.
    auto value = SettingsService::stringForKey(key);
    if (value && value->is_string()) {
        return qs(value->get<std::string>());
    }
    return std::nullopt;
}

std::string AudioSettingsViewController::storedText(const char* key) {
    return storedName(key).value_or(QString()).toStdString();
}

void AudioSettingsViewController::store(const QString& text, const char* key) {
    SettingsService::setString(text.toStdString(), std::string(key));
}

ombrel::ui::AudioDeviceChoice AudioSettingsViewController::microphoneChoice() {
    const auto& devices = audioDevices();
    return ombrel::ui::AudioDeviceChoice(
        devices, audioDevices_ ? audioDevices_->module()->defaultRecordingDevice() : -1);
}

ombrel::ui::AudioDeviceChoice AudioSettingsViewController::outputChoice() {
    // The outputs are read anew at each call, unlike the microphones, which are cached until a
    // refresh.
    std::vector<platform::audio::AudioDeviceInfo> outputs;
    // -1 is no valid index; it stays when there is no module to ask.
    int defaultIndex = -1;
    if (audioDevices_ && audioDevices_->module()) {
        // Every playout device of a backend has output channels.
        for (const auto& device : audioDevices_->module()->playoutDevices()) {
            outputs.push_back({engineName(device.name), device.uniqueId});
        }
        defaultIndex = audioDevices_->module()->defaultPlayoutDevice();
    }
    return ombrel::ui::AudioDeviceChoice(std::move(outputs), defaultIndex);
}

// Because equal names are merged, a row's index need not match a device's index: devices A, A, B
// give the rows A, B. That is why the output setters take a name where the microphone is taken by
// index.
void AudioSettingsViewController::fillOutputNames(const ombrel::ui::AudioDeviceChoice& outputs,
                                                  std::vector<QString>& names) {
    names.clear();
    for (const auto& device : outputs.devices()) {
        const QString name = qs(device.name);
        if (!contains(names, name)) {
            names.push_back(name);
        }
    }
}

// Needs a device module. The callers meet this because their device comes from outputChoice, which
// lists devices only when there is one.
std::string AudioSettingsViewController::uidOfOutput(
    const platform::audio::AudioDeviceInfo& device) {
    log(QStringLiteral("device %1 by %2 id %3")
            .arg(qs(device.name), qs(std::string(audioDevices_->module()->backendName())),
                 qs(device.uniqueId)));
    return device.uniqueId;
}

// The list must have its rows already: the display methods call setDatas before this.
ombrel::ui::AudioDeviceChoice::Choice AudioSettingsViewController::showChoice(
    SelectListViewController& list, const ombrel::ui::AudioDeviceChoice& devices,
    const char* nameKey, bool storeDefault, std::string_view direction) {
    if (!devices.systemDefault()) {
        platform::log::warning(kTag, "No default " + std::string(direction) + " device");
    }
    const auto choice = devices.choose({.name = storedText(nameKey)});
    const QString name = choice.device ? qs(choice.device->name) : QString();
    list.setDefaultRow(name);
    list.reloadData();
    // Writing the fallback makes it the remembered choice. If "USB Mic" is stored but unplugged
    // and the default is "Built-in", then "Built-in" is stored, and plugging "USB Mic" in again
    // does not bring it back.
    if (storeDefault && choice.basis == Basis::SystemDefault) {
        store(name, nameKey);
    }
    return choice;
}

void AudioSettingsViewController::displayMicros() {
    // The vector is emptied and refilled, not replaced, because selectItem recognises the list by
    // this very pointer. Equal names are kept here, so row i stands for microphones_[i].
    microsArray_->clear();
    for (const auto& device : audioDevices()) {
        microsArray_->push_back(qs(device.name));
        log(QStringLiteral("device:%1").arg(qs(device.name)));
    }
    makeList(microsList_, *ui_->microsViewContainer)->setDatas(microsArray_);
    // With no microphone the stream is stopped, but the stored name stays, so the device can be
    // found again when it returns.
    if (microsArray_->empty()) {
        attachInput(std::nullopt);
        updateCalibrateButton();
        return;
    }
    const auto choice = showChoice(*microsList_, microphoneChoice(), kMicroSelectedKey,
                                   /*storeDefault=*/true, "input");
    // Without a stream nothing is measured, so the choice is shown in the list but not recorded as
    // the input.
    if (levelStream_) {
        attachInput(choice.device);
    }
    updateCalibrateButton();
}

// Starts, keeps or stops the measuring, and does nothing while there is no stream. A device whose
// start failed is still recorded as the input, so calibration can address it, and the next call
// tries again as long as the stream is not running.
void AudioSettingsViewController::attachInput(
    const std::optional<platform::audio::AudioDeviceInfo>& device) {
    if (!levelStream_) {
        return;
    }
    if (!device) {
        levelStream_->stop();
        audioDeviceInput_.reset();
        return;
    }
    // The same microphone goes on measuring without a new stream.
    if (!audioDeviceInput_ || audioDeviceInput_->uniqueId != device->uniqueId ||
        !levelStream_->running()) {
        if (!levelStream_->start(device->uniqueId)) {
            platform::log::warning(kTag, "The microphone " + device->name + " cannot be measured");
        }
    }
    audioDeviceInput_ = device;
}

void AudioSettingsViewController::displaySpeakers() {
    const auto outputs = outputChoice();
    fillOutputNames(outputs, *speakersArray_);
    makeList(speakersList_, *ui_->speakersViewContainer)->setDatas(speakersArray_);
    if (speakersArray_->empty()) {
        return;
    }
    // The id follows the name stored before, and only while a device of that name is there.
    const std::string stored = storedText(kSpeakerSelectedKey);
    // This call may overwrite the name key with the default's name, which is why the old name was
    // read first.
    showChoice(*speakersList_, outputs, kSpeakerSelectedKey, /*storeDefault=*/true, "output");
    if (auto device = outputs.deviceNamed(stored)) {
        store(qs(uidOfOutput(*device)), kSpeakerUIDSelectedKey);
    }
}

void AudioSettingsViewController::displayRinging() {
    const auto outputs = outputChoice();
    fillOutputNames(outputs, *ringingArray_);
    makeList(ringingList_, *ui_->ringingViewContainer)->setDatas(ringingArray_);
    if (ringingArray_->empty()) {
        return;
    }
    // No alert-sound device here: alerts play on the default output. The name key is
    // the user's to write.
    const auto choice =
        showChoice(*ringingList_, outputs, kRingingSelectedKey, /*storeDefault=*/false, "output");
    // Unlike the speakers' id, this one is rewritten at each pass from the device actually chosen,
    // a default included, and is emptied when none was. The ringing test therefore has an id to
    // play on even while the name key is unset.
    store(choice.device ? qs(uidOfOutput(*choice.device)) : QString(), kRingingUIDSelectedKey);
}

// Choices.

void AudioSettingsViewController::selectItem(std::size_t index,
                                             const std::shared_ptr<std::vector<QString>>& array) {
    // An index can be out of range if the array was refilled after the row was drawn. The arrays
    // are told apart by pointer and not by content, since the speakers' and the ringing list hold
    // the same names.
    if (!array || index >= array->size()) {
        return;
    }
    const QString name = (*array)[index];
    if (array == microsArray_) {
        log(QStringLiteral("Select audio device : %1").arg(name));
        const auto& devices = audioDevices();
        // The bound is checked again against the devices themselves, as the check above covered
        // only the names.
        setSelectedAudioDevice(index < devices.size()
                                   ? std::optional<platform::audio::AudioDeviceInfo>(devices[index])
                                   : std::nullopt);
    } else if (array == speakersArray_) {
        log(QStringLiteral("Select speakers device : %1").arg(name));
        setSelectedSpeakersAudioDevice(name);
    } else if (array == ringingArray_) {
        log(QStringLiteral("Select ringing device : %1").arg(name));
        setSelectedRingingDevice(name);
    }
    // Posted after the setters, so that observers who read the settings find the new names and
    // ids.
    ombrel::ui::NotificationCenter::defaultCenter().post(kUpdateSelectedDevices);
}

// Going from microphone A to B first detaches A, which stops the stream, and then attaches B,
// which starts it. Passing the same device skips the first step and leaves a running stream alone.
// Passing nullopt stores nothing, so displayMicros goes back to the name stored earlier.
void AudioSettingsViewController::setSelectedAudioDevice(
    std::optional<platform::audio::AudioDeviceInfo> device) {
    if (levelStream_ && audioDeviceInput_ &&
        (!device || device->uniqueId != audioDeviceInput_->uniqueId)) {
        attachInput(std::nullopt);
    }
    if (device) {
        if (levelStream_) {
            attachInput(device);
        } else {
            audioDeviceInput_ = device;
        }
        // Must come before displayMicros, which chooses by this key and would otherwise return to
        // the previous microphone.
        store(qs(device->name), kMicroSelectedKey);
    }
    displayMicros();
}

// The name is not checked here; displaySpeakers reads it back and falls back to the default if no
// output bears it.
void AudioSettingsViewController::setSelectedSpeakersAudioDevice(const QString& name) {
    store(name, kSpeakerSelectedKey);
    displaySpeakers();
}

void AudioSettingsViewController::setSelectedRingingDevice(const QString& name) {
    store(name, kRingingSelectedKey);
    displayRinging();
}

void AudioSettingsViewController::resetDevicesSelection() {
    // Empty strings are stored in place of removing the keys; storedText reads both alike. The
    // keys are emptied before the refresh because that may already choose a microphone. One that
    // is still plugged in stays the input through the refresh, and displayMicros then moves the
    // measuring to the choice made without a name.
    for (const char* key : {kMicroSelectedKey, kSpeakerSelectedKey, kRingingSelectedKey,
                            kSpeakerUIDSelectedKey, kRingingUIDSelectedKey}) {
        store(QString(), key);
    }
    refreshDevices();
    displayMicros();
    displaySpeakers();
    displayRinging();
}

void AudioSettingsViewController::devicesDidChangeAdd() {
    refreshDevices();
    displayMicros();
    displaySpeakers();
    displayRinging();
    ombrel::ui::NotificationCenter::defaultCenter().post(kUpdateSelectedDevices);
}

void AudioSettingsViewController::devicesDidChangeRemove() {
    // A copy is needed, because refreshDevices empties and refills microphones_ in place. The
    // comparison serves only the log; the selection is settled by the refresh and the display
    // calls.
    const auto before = microphones_;
    refreshDevices();
    for (const auto& device : before) {
        const bool gone =
            std::none_of(microphones_.begin(), microphones_.end(),
                         [&](const auto& now) { return now.uniqueId == device.uniqueId; });
        if (gone) {
            log(QStringLiteral("notif:%1").arg(qs(device.name)));
        }
    }
    displayMicros();
    displaySpeakers();
    displayRinging();
    ombrel::ui::NotificationCenter::defaultCenter().post(kUpdateSelectedDevices);
}

// Levels.

float AudioSettingsViewController::microphoneLevel(const std::vector<float>& averagePowers) {
    // Also keeps the division below from having a zero divisor.
    if (averagePowers.empty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (float power : averagePowers) {
        sum += power;
    }
    const float mean = sum / static_cast<float>(averagePowers.size());
    // The mean is taken in decibels, before the conversion to amplitude. Channels at -20 and -40
    // dB give a mean of -30 and a level of about 0.63, whereas 0 dB gives the full 20.
    return static_cast<float>(kLevelScale * std::pow(10.0, static_cast<double>(mean * 0.05f)));
}

// The same curve for a single channel: -20 dB gives 20 x 0.1 = 2, which the indicator shows as
// 0.1.
float AudioSettingsViewController::soundLevel(float averagePower) {
    return static_cast<float>(kLevelScale *
                              std::pow(10.0, 0.05 * static_cast<double>(averagePower)));
}

namespace {

// Brings the level to the indicator's range by dividing by 20. A power above 0 dB would give more
// than 1, as nothing is clamped here.
void showLevel(LevelMeter& meter, float level) {
    meter.setLevel(level / kLevelScale);
    meter.update();
}

}  // namespace

void AudioSettingsViewController::updateMicrosLevels() {
    // Kept in a member because updateInputLevel bases its decision on it during a calibration.
    currentInputLevel_ =
        microphoneLevel(levelStream_ ? levelStream_->averagePowerLevels() : std::vector<float>{});
    showLevel(*ui_->microphoneLevelMeter, currentInputLevel_);
}

void AudioSettingsViewController::updateSpeakersLevels() {
    // Without a player the silent power goes through the same formula, so the meter falls to its
    // lowest reading and does not freeze. Only channel 0 is read.
    showLevel(*ui_->speakersLevelMeter,
              soundLevel(testSpeakersPlayer_ ? testSpeakersPlayer_->averagePowerForChannel(0)
                                             : ombrel::ui::Sound::kSilentPower));
}

void AudioSettingsViewController::updateRingingLevels() {
    showLevel(*ui_->ringingLevelMeter,
              soundLevel(testRingingPlayer_ ? testRingingPlayer_->averagePowerForChannel(0)
                                            : ombrel::ui::Sound::kSilentPower));
}

// Calibration: the volume of the microphone that is measured, never of another.

std::optional<platform::audio::AudioDeviceInfo> AudioSettingsViewController::chosenMicrophone() {
    // The recorded input comes first. The list's row serves when none is recorded, as before the
    // tab is first shown.
    if (audioDeviceInput_) {
        return audioDeviceInput_;
    }
    return microsList_ ? getAudioDeviceFromName(microsList_->defaultRow()) : std::nullopt;
}

void AudioSettingsViewController::updateCalibrateButton() {
    NSButtonColor& button = *ui_->microphoneCalibrateButton;
    const auto microphone = chosenMicrophone();
    float volume = 0;
    // Being able to read the volume is taken as the sign that it can be controlled. The value
    // itself is not used, and no error is asked for, because a refusal is an ordinary answer here.
    const bool controllable =
        microphone && audioDevices_ &&
        audioDevices_->module()->recordingVolume(microphone->uniqueId, volume, nullptr);
    const bool calibrating = calibrationTimer_.isActive();
    // A running calibration keeps the button enabled even if the microphone has just gone, so that
    // the user can still end it.
    if (controllable || calibrating) {
        button.setEnabled(true);
        button.select();
    } else {
        button.desactive();
        button.setEnabled(false);
    }
}

void AudioSettingsViewController::startCalibration() {
    if (calibrationLeftTimer_.isActive()) {
        stopCalibration();
        return;
    }
    const auto microphone = chosenMicrophone();
    if (!microphone || !audioDevices_) {
        return;
    }
    log(QStringLiteral("startCalibration"));
    calibratedMicrophone_ = microphone->uniqueId;
    ui_->microphoneCalibrateButton->setInProgress(true);
    platform::Error error;
    // Calibration starts from full volume because the ticks can only lower it. A failure is logged
    // and the run continues.
    if (!audioDevices_->module()->setRecordingVolume(calibratedMicrophone_, 1.0f, &error)) {
        platform::log::warning(kTag, "The input volume cannot be set: " + error.description);
    }
    // One timer serves both the calibration and the completion text, so its old connection must go
    // first. Otherwise a second run would also fire hideCalibrationDoneText, and each run would
    // add another connection.
    calibrationLeftTimer_.disconnect();
    connect(&calibrationLeftTimer_, &QTimer::timeout, this, [this] { stopCalibration(); });
    calibrationLeftTimer_.start(settings().calibrationDuration);
    // With the default settings, a tick each 100 ms for 5000 ms makes about 50 checks.
    calibrationTimer_.start(settings().levelInterval);
    ui_->textCalibrating->setText(kCalibratingText);
    ui_->textCalibrating->show();
}

void AudioSettingsViewController::updateInputLevel() {
    // A level of 9 corresponds to about -6.9 dB, from 20 x log10(9 / 20). Quieter input leaves the
    // volume as it is.
    if (currentInputLevel_ <= kCalibrationLevel || !audioDevices_) {
        return;
    }
    auto& module = *audioDevices_->module();
    float volume = 0;
    platform::Error error;
    // The volume is read anew at each tick, so a change made elsewhere is taken into account. If
    // reading fails, the || skips the write, and the one error object describes whichever call
    // failed.
    if (!module.recordingVolume(calibratedMicrophone_, volume, &error) ||
        !module.setRecordingVolume(
            calibratedMicrophone_,
            static_cast<float>(static_cast<double>(volume) * kCalibrationFactor), &error)) {
        platform::log::warning(kTag, "The input volume cannot be lowered: " + error.description);
    }
}

// Reached from the timeout and from a press of the button. The volume is left where the last tick
// put it.
void AudioSettingsViewController::stopCalibration() {
    log(QStringLiteral("stopCalibration"));
    calibrationLeftTimer_.stop();
    calibrationTimer_.stop();
    ui_->textCalibrating->setText(kCalibrationDoneText);
    ui_->textCalibrating->show();
    // The timer changes its role here: its next timeout hides the completion text.
    calibrationLeftTimer_.disconnect();
    connect(&calibrationLeftTimer_, &QTimer::timeout, this, [this] { hideCalibrationDoneText(); });
    calibrationLeftTimer_.start(settings().completionTextDuration);
    ui_->microphoneCalibrateButton->setInProgress(false);
}

void AudioSettingsViewController::hideCalibrationDoneText() {
    ui_->textCalibrating->hide();
}

// Test sounds.

void AudioSettingsViewController::testSpeakersAction() {
    if (!testSpeakersPlayer_) {
        return;
    }
    if (testSpeakersPlayer_->isPlaying()) {
        // Cleared before the stop, so that a finish reported by the stop ends the test and does
        // not start a repetition.
        speakersLoopIteration_ = 0;
        testSpeakersPlayer_->stop();
        ui_->speakersTestButton->setInProgress(false);
        return;
    }
    // The id is read from the settings at each play, so a device chosen during the test takes
    // effect at the next repetition.
    testSpeakersPlayer_->setPlaybackDeviceIdentifier(
        storedName(kSpeakerUIDSelectedKey).value_or(QString()).toStdString());
    testSpeakersPlayer_->play();
    ui_->speakersTestButton->setInProgress(true);
    speakersLoopIteration_ = kSpeakersRepetitions;
}

void AudioSettingsViewController::speakersSoundDidFinishPlaying() {
    // Starting from 3, the finishes find 3, 2 and 1 and replay; the fourth finds 0 and releases
    // the button. The counter then rests at -1 until testSpeakersAction sets it again.
    if (speakersLoopIteration_ > 0) {
        testSpeakersPlayer_->setPlaybackDeviceIdentifier(
            storedName(kSpeakerUIDSelectedKey).value_or(QString()).toStdString());
        testSpeakersPlayer_->play();
    } else {
        ui_->speakersTestButton->setInProgress(false);
    }
    --speakersLoopIteration_;
}

// A press while the sound plays stops it. No counter is involved, as this sound is not repeated
// from here.
void AudioSettingsViewController::testRingingAction() {
    if (!testRingingPlayer_) {
        return;
    }
    if (testRingingPlayer_->isPlaying()) {
        testRingingPlayer_->stop();
        ui_->ringingTestButton->setInProgress(false);
        return;
    }
    testRingingPlayer_->setPlaybackDeviceIdentifier(
        storedName(kRingingUIDSelectedKey).value_or(QString()).toStdString());
    testRingingPlayer_->play();
    ui_->ringingTestButton->setInProgress(true);
}

// The buttons are released whether or not a sound is playing, and the counter is cleared before
// the stop as in testSpeakersAction.
void AudioSettingsViewController::stopAllTests() {
    ui_->ringingTestButton->setInProgress(false);
    if (testRingingPlayer_ && testRingingPlayer_->isPlaying()) {
        testRingingPlayer_->stop();
    }
    speakersLoopIteration_ = 0;
    ui_->speakersTestButton->setInProgress(false);
    if (testSpeakersPlayer_ && testSpeakersPlayer_->isPlaying()) {
        testSpeakersPlayer_->stop();
    }
    // Also ends the measuring, which resumes only with the next viewDidAppear.
    viewWillDisappear();
}
