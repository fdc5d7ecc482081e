// The entry of the UI test programs: one application for all the tests of the
// program, on the offscreen platform unless QT_QPA_PLATFORM names another.

#include "platform/log/Log.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

// Leaks that the leak checker finds inside the system's libraries, which keep caches
// for the life of the process (fonts, the platform plugin): read by the sanitizer's
// runtime, never by the program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::log::setDefaultSinksEnabled(false);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
