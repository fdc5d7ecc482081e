/*
 * Starts a PulseAudio daemon as a child process, cut off from the user's own sound setup by its
 * private socket, home and runtime folder. The constructor prepares arguments and environment,
 * forks, and then probes the socket until the server answers or the tries run out. It does not
 * throw when the server fails to start, so callers check answers() before they use settings() or
 * pactl(). The destructor ends the child.
 */
#include "tests/platform/audio/PrivatePulseServer.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ombrel::test {

using namespace std::chrono_literals;

PrivatePulseServer::PrivatePulseServer(const std::vector<std::string>& moreModules) {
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
        std::string("--load=module-null-sink sink_name=") + kPrivateSink +
            " sink_properties=device.description=OmbrelTestSink"};
    for (const std::string& module : moreModules) {
        args.push_back("--load=" + module);
    }
    std::vector<std::string> env = {"HOME=" + folder_.path().string(),
                                    "XDG_RUNTIME_DIR=" + folder_.path().string(),
                                    "PATH=/usr/bin:/bin"};
    // The pointers refer to the characters of the strings in args and env, so those vectors must
    // stay unchanged until exec. Both arrays end with the null pointer that exec requires.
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
        // The death signal covers only a parent that dies after prctl. A changed parent id shows
        // that it died between fork and prctl, when no signal would come.
        if (getppid() != parent) {
            _exit(1);
        }
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execvpe("pulseaudio", argv.data(), envp.data());
        // Reached only if exec failed. _exit skips the exit handlers and the stdio buffers that
        // the child copied from the test process.
        _exit(127);
    }
    if (pid_ < 0) {
        // Zero marks that there is no child. Left at -1, the destructor's kill would signal every
        // process it may reach.
        pid_ = 0;
        return;
    }
    platform::audio::PulseAudioSettings probe = settings();
    probe.connectTimeout = 200ms;
    // Up to 50 tries of at most about 200 ms with pauses of 100 ms, so the wait ends after roughly
    // 15 s.
    for (int i = 0; i < 50 && !answers_; ++i) {
        answers_ = platform::audio::PulseAudioDevice::serverAnswers(probe);
        if (!answers_) {
            std::this_thread::sleep_for(100ms);
        }
    }
}

PrivatePulseServer::~PrivatePulseServer() {
    if (pid_ != 0) {
        kill(pid_, SIGTERM);
        // Reaps the child and waits for its end. The folder member is destroyed after this body,
        // so its files are removed once the server is gone.
        waitpid(pid_, nullptr, 0);
    }
}

platform::audio::PulseAudioSettings PrivatePulseServer::settings() const {
    platform::audio::PulseAudioSettings settings;
    settings.server = server_;
    settings.includeMonitorSources = true;
    return settings;
}

int PrivatePulseServer::pactl(const std::string& arguments) const {
    std::string command = "PULSE_SERVER=" + server_ + " pactl " + arguments + " >/dev/null";
    // Gives the shell's wait status, which is 0 when pactl succeeded.
    return std::system(command.c_str());
}

}  // namespace ombrel::test
