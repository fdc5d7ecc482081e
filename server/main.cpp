// ombrel-server: the stand-in session server and conference manager on loopback.

#include "platform/audio/WavFile.h"
#include "platform/log/Log.h"
#include "server/AccountStore.h"
#include "server/SessionServer.h"
#include "server/media/EngineMediaMaker.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The program's own file: the server's names read as they stand.
using namespace ombrel::server;

namespace {

void usage(std::ostream& out) {
    out << "usage: ombrel-server [--host H] [--port P] [--accounts FILE]\n"
           "                     [--conference-ports FIRST-LAST] [--max-frame-size BYTES]\n"
           "                     [--no-media | --tone HZ] [--demo-voice HZ|FILE.wav]...\n"
           "       ombrel-server --hash-password   (reads the password from standard input)\n";
}

// Takes decimal digits only, so a sign, a space or empty text gives nullopt. Ten digits are enough
// for the largest limit used here, 4294967295, and cannot overflow a 64-bit unsigned long:
// 4294967296 is read in full and then refused by the comparison with max.
std::optional<unsigned long> number(std::string_view text, unsigned long max) {
    if (text.empty() || text.size() > 10) {
        return std::nullopt;
    }
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value <= max ? std::optional(value) : std::nullopt;
}

// Takes one line without its newline, and writes only the hash to standard output.
int hashPassword() {
    // Read from standard input so that the password shows in no process list.
    std::string password;
    std::getline(std::cin, password);
    std::cout << AccountStore::hashForPasswordText(password) << "\n";
    return 0;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when the voices, the accounts or the server fail to
// start, and 0 after an orderly stop.
int main(int argc, char** argv) {
    ServerSettings settings;
    ConferenceMediaSettings media;
    bool withMedia = true;
    bool demoVoicesGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view option = argv[i];
        // Advances i past the value it takes, so the loop does not read that value as an option.
        // When nothing follows the option, i stays where it is.
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        std::optional<std::string_view> argument;
        if (option == "--hash-password") {
            return hashPassword();
        }
        if (option == "--help" || option == "-h") {
            usage(std::cout);
            return 0;
        }
        if (option == "--no-media") {
            withMedia = false;
            continue;
        }
        // Names are checked before a value is taken, so a misspelt option at the end is reported
        // as unknown, not as lacking a value. The last branch below relies on this list to leave
        // it only --max-frame-size; a new option with a value needs an entry here and a branch
        // there.
        if (option != "--host" && option != "--port" && option != "--accounts" &&
            option != "--conference-ports" && option != "--max-frame-size" && option != "--tone" &&
            option != "--demo-voice") {
            std::cerr << "ombrel-server: unknown option " << option << "\n";
            usage(std::cerr);
            return 2;
        }
        argument = value();
        if (!argument) {
            std::cerr << "ombrel-server: " << option << " needs a value\n";
            return 2;
        }
        // A branch may store a fallback of 0 for a bad value, but the check after the branches
        // ends the program before the settings are used.
        bool ok = true;
        if (option == "--host") {
            settings.host = std::string(*argument);
        } else if (option == "--port") {
            auto port = number(*argument, 65535);
            ok = port.has_value();
            settings.port = static_cast<std::uint16_t>(port.value_or(0));
        } else if (option == "--accounts") {
            settings.accountsPath = std::string(*argument);
        } else if (option == "--conference-ports") {
            // "5000-5010" gives both ends. "5000" has no dash, so the whole text is the first port
            // and also the last, a range of one. "5000-" fails on its empty end, and "5010-5000"
            // on the order.
            auto dash = argument->find('-');
            auto first = number(argument->substr(0, dash), 65535);
            auto last =
                dash == std::string_view::npos ? first : number(argument->substr(dash + 1), 65535);
            ok = first && last && *first <= *last;
            settings.conferencePortFirst = static_cast<std::uint16_t>(first.value_or(0));
            settings.conferencePortLast = static_cast<std::uint16_t>(last.value_or(0));
        } else if (option == "--demo-voice") {
            // The first one given replaces the default voices.
            if (!std::exchange(demoVoicesGiven, true)) {
                settings.demoVoices.clear();
            }
            DemoVoice voice;
            // Numbered after the defaults are cleared, so the first voice given is "Voice 1".
            voice.nickname = "Voice " + std::to_string(settings.demoVoices.size() + 1);
            // The match is case-sensitive: an argument not ending in ".wav" must be a frequency
            // from 1 to 20000.
            if (argument->ends_with(".wav")) {
                voice.wavPath = std::string(*argument);
            } else {
                auto hertz = number(*argument, 20000);
                ok = hertz && *hertz > 0;
                voice.toneHz = static_cast<double>(hertz.value_or(0));
            }
            settings.demoVoices.push_back(std::move(voice));
        } else if (option == "--tone") {
            // Unlike a demo voice, this accepts 0.
            auto hertz = number(*argument, 20000);
            ok = hertz.has_value();
            media.toneHz = static_cast<double>(hertz.value_or(0));
        } else {
            auto size = number(*argument, 0xFFFFFFFFul);
            ok = size && *size > 0;
            settings.maxFrameSize = size.value_or(0);
        }
        if (!ok) {
            std::cerr << "ombrel-server: bad value for " << option << ": " << *argument << "\n";
            return 2;
        }
    }

    platform::Error error;
    // A voice whose file cannot be played would answer no offer: refused at the start.
    for (const auto& voice : settings.demoVoices) {
        // Tone voices have no path and are skipped. The samples read are dropped here, as only
        // success matters.
        if (!voice.wavPath.empty() && !platform::audio::readWavFile(voice.wavPath, &error)) {
            std::cerr << "ombrel-server: " << error.description << "\n";
            return 1;
        }
    }
    auto accounts = AccountStore::load(settings.accountsPath, &error);
    if (!accounts) {
        std::cerr << "ombrel-server: " << error.description << "\n";
        return 1;
    }
    // Counted now because the store is moved into the server below.
    std::size_t accountCount = accounts->accounts().size();

    // Block the stop signals before the server's thread starts, so that only this thread
    // takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    // Stays null with --no-media, in which case --tone has no effect. Declared before the server,
    // it is destroyed after it.
    std::shared_ptr<ConferenceMediaMaker> mediaMaker;
    if (withMedia) {
        mediaMaker = std::make_shared<EngineMediaMaker>(media);
    }
    SessionServer server(settings, std::move(*accounts), mediaMaker);
    if (!server.start(&error)) {
        std::cerr << "ombrel-server: " << error.description << "\n";
        return 1;
    }
    // The port comes from the server, not from the settings, and std::endl flushes the line so
    // that a process reading the output through a pipe gets it at once.
    std::cout << "ombrel-server: listening on " << server.host() << ":" << server.port() << " ("
              << accountCount << " accounts from " << settings.accountsPath
              << "; conference managers on ports " << settings.conferencePortFirst << "-"
              << settings.conferencePortLast << (withMedia ? "; media on" : "; no media") << ")"
              << std::endl;

    int received = 0;
    // Waits for SIGINT or SIGTERM, which must already be blocked. The signal is taken here without
    // a handler, so stop() runs as ordinary code on this thread.
    sigwait(&signals, &received);
    std::cout << "ombrel-server: stopping" << std::endl;
    server.stop();
    return 0;
}
