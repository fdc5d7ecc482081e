// The entry of the UI test programs: one application for all the tests of the
// program, on the offscreen platform unless QT_QPA_PLATFORM names another.

#include "ViewController/Web/WebGraphics.h"
#include "platform/log/Log.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// Leaks that the leak checker finds inside the system's libraries, which keep caches
// for the life of the process (fonts, the platform plugin): read by the sanitizer's
// runtime, never by the program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libudev.so\n";
}

// The log-in pages' web engine (Chromium, inside Qt WebEngine) frees some of its own
// objects with a size other than the one they were made with: a finding in the
// system's library, not in the program.
extern "C" const char* __asan_default_options() {
    return "new_delete_type_mismatch=0";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The log-in pages' engine refuses to run as root inside its sandbox; the tests
    // load only their own local pages.
    if (::geteuid() == 0) {
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    }
    // A runtime folder of the program's own where the session gives none (CI, ctest).
    std::string runtime;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        runtime = (std::filesystem::temp_directory_path() / "ombrel-ui-runtime-XXXXXX").string();
        if (::mkdtemp(runtime.data()) != nullptr) {
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        } else {
            runtime.clear();
        }
    }
    platform::log::setDefaultSinksEnabled(false);
    int result = 0;
    {
        // As the client: the web engine's drawing context comes with its first page.
        deferWebGraphics();
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return result;
}
