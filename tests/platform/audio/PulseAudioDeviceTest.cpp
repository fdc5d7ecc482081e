#include "platform/audio/PulseAudioDevice.h"
#include "tests/platform/audio/Goertzel.h"
#include "tests/platform/audio/RecordingTransport.h"
#include "tests/platform/audio/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ombrel::test {
namespace {

namespace audio = platform::audio;
using namespace std::chrono_literals;

constexpr const char* kSink = "ombrel_test_sink";

// A PulseAudio server of the test's own, with one null sink, on a socket in a
// temporary folder; stopped with the object.
class PrivatePulseServer {
  public:
    PrivatePulseServer() {
        std::string socket = folder_.file("native");
        server_ = "unix:" + socket;
        std::vector<std::string> args = {
            "pulseaudio",
            "--daemonize=no",
            "--exit-idle-time=-1",
            "-n",
            "--use-pid-file=no",
            "--disable-shm=yes",
            "--log-level=error",
            "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
            std::string("--load=module-null-sink sink_name=") + kSink +
                " sink_properties=device.description=OmbrelTestSink"};
        std::vector<std::string> env = {"HOME=" + folder_.path().string(),
                                        "XDG_RUNTIME_DIR=" + folder_.path().string(),
                                        "PATH=/usr/bin:/bin"};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Dies with the test, whatever ends it, and keeps off the test's output,
            // which the test runner waits on.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) {
                _exit(1);
            }
            int null = open("/dev/null", O_RDWR);
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvpe("pulseaudio", argv.data(), envp.data());
            _exit(127);
        }
        if (pid_ < 0) {
            pid_ = 0;
            return;
        }
        audio::PulseAudioSettings probe = settings();
        probe.connectTimeout = 200ms;
        for (int i = 0; i < 50 && !answers_; ++i) {
            answers_ = audio::PulseAudioDevice::serverAnswers(probe);
            if (!answers_) {
                std::this_thread::sleep_for(100ms);
            }
        }
    }
    ~PrivatePulseServer() {
        if (pid_ != 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool answers() const { return answers_; }
    audio::PulseAudioSettings settings() const {
        audio::PulseAudioSettings settings;
        settings.server = server_;
        settings.includeMonitorSources = true;
        return settings;
    }
    // pactl against this server.
    int pactl(const std::string& arguments) const {
        std::string command = "PULSE_SERVER=" + server_ + " pactl " + arguments + " >/dev/null";
        return std::system(command.c_str());
    }

  private:
    TemporaryFolder folder_;
    std::string server_;
    pid_t pid_ = 0;
    bool answers_ = false;
};

class ChangeObserver final : public audio::AudioDeviceObserver {
  public:
    void onErrorIsReported(audio::AudioDirection) override {}
    void onWarningIsReported(audio::AudioDirection) override {}
    void onDevicesChanged() override {
        std::lock_guard lock(mutex_);
        ++changes_;
        changed_.notify_all();
    }
    bool waitForChange(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return changes_ > 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int changes_ = 0;
};

class PulseAudioDeviceTest : public testing::Test {
  protected:
    void SetUp() override {
        server_ = std::make_unique<PrivatePulseServer>();
        if (!server_->answers()) {
            GTEST_SKIP() << "PulseAudio could not be started here (is the pulseaudio package "
                            "installed?); the PulseAudio backend is not tested";
        }
    }
    std::unique_ptr<PrivatePulseServer> server_;
};

TEST_F(PulseAudioDeviceTest, ListsTheNullSinkWithItsUniqueId) {
    audio::PulseAudioDevice device(server_->settings());
    ASSERT_TRUE(device.init(nullptr));
    auto sinks = device.playoutDevices();
    ASSERT_EQ(sinks.size(), 1u);
    EXPECT_EQ(sinks[0].uniqueId, kSink);
    EXPECT_EQ(sinks[0].name, "OmbrelTestSink");
    EXPECT_EQ(device.defaultPlayoutDevice(), 0);
    auto sources = device.recordingDevices();
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].uniqueId, std::string(kSink) + ".monitor");

    auto settings = server_->settings();
    settings.includeMonitorSources = false;
    audio::PulseAudioDevice microphonesOnly(settings);
    ASSERT_TRUE(microphonesOnly.init(nullptr));
    EXPECT_TRUE(microphonesOnly.recordingDevices().empty());
}

TEST_F(PulseAudioDeviceTest, PlaysToTheNullSinkAndRecordsItsMonitor) {
    audio::PulseAudioDevice device(server_->settings());
    auto transport =
        std::make_shared<RecordingTransport>(audio::SignalGenerator::tone(1000.0, 0.5));
    device.registerAudioCallback(transport);
    ASSERT_TRUE(device.init(nullptr));
    ASSERT_TRUE(device.setPlayoutDeviceById(kSink));
    ASSERT_TRUE(device.setRecordingDeviceById(std::string(kSink) + ".monitor"));
    ASSERT_TRUE(device.initPlayout() && device.startPlayout());
    ASSERT_TRUE(device.initRecording() && device.startRecording());
    // Half a second to fill the buffers, then half a second to judge.
    auto captured = transport->waitForCaptured(24000, 24000);
    device.stopRecording();
    device.stopPlayout();
    ASSERT_EQ(captured.size(), 24000u);
    EXPECT_EQ(transport->blockSize(), 480u);
    EXPECT_EQ(transport->recordingThreadName(), "ombrel-record");
    EXPECT_EQ(transport->playoutThreadName(), "ombrel-playout");
    EXPECT_GT(goertzelPower(captured, 1000.0, 48000), 0.01);
    EXPECT_LT(goertzelPower(captured, 440.0, 48000), 0.001);
}

TEST_F(PulseAudioDeviceTest, ReportsAPluggedDevice) {
    audio::PulseAudioDevice device(server_->settings());
    auto observer = std::make_shared<ChangeObserver>();
    device.registerEventObserver(observer);
    ASSERT_TRUE(device.init(nullptr));
    ASSERT_EQ(server_->pactl("load-module module-null-sink sink_name=ombrel_second_sink"), 0);
    EXPECT_TRUE(observer->waitForChange(10s));
    auto sinks = device.playoutDevices();
    EXPECT_EQ(sinks.size(), 2u);
    EXPECT_FALSE(device.setPlayoutDeviceById("ombrel_no_such_sink"));
    EXPECT_TRUE(device.setPlayoutDeviceById("ombrel_second_sink"));
}

}  // namespace
}  // namespace ombrel::test
