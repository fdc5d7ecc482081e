/*
 * Runs the screenshot program as a child process and judges it by its exit code, its two output
 * channels and the images it writes. The fixture supplies an environment that selects Qt's
 * offscreen platform, run() starts the program with it and waits for its end, and the cases then
 * open the PNG written into the test's folder. The second case also hands the program a fontconfig
 * setup of its own and counts the messages on standard error.
 */
#include "tests/ViewController/support/UiTest.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using ombrel::testing::UiTest;

class ScreenshotProgramTest : public UiTest {
  protected:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Waits up to 60 seconds. A failed start or a timeout fails the case here but still returns a
    // Run, so the caller's exit code check prints the error text as well.
    Run run(const QStringList& arguments, const QProcessEnvironment& environment) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(OMBREL_SCREENSHOT_PROGRAM, arguments);
        EXPECT_TRUE(program.waitForFinished(60000));
        return Run{program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
                   QString::fromUtf8(program.readAllStandardError())};
    }

    // Starts from the environment of the test process, so the program keeps its paths; the
    // inserted values replace inherited ones of the same name.
    QProcessEnvironment offscreen() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Under the sanitizers, the leaks of the program are not what these cases are about.
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        return environment;
    }

    QString file(const char* name) { return QString::fromStdString((folder() / name).string()); }
};

TEST_F(ScreenshotProgramTest, ListsItsEntriesAndRendersOneToAPng) {
    Run list = run({"--list"}, offscreen());
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    for (const char* name :
         {"theme-palette", "controls-buttons", "controls-cells", "controls-views",
          "controls-activity-indicator", "controls-level-meter", "controls-window-classes",
          "screen-base", "popup-message", "popup-network-error", "popup-waiting", "popup-hud",
          "popup-contextual-panel", "popup-panel", "controls-text-fields", "controls-tab-view",
          "controls-select-list"}) {
        // The tab after the name keeps a longer entry that merely begins with the same words from
        // counting as a match.
        EXPECT_TRUE(list.out.contains(QString(name) + '\t')) << name;
    }

    Run shot = run({"--screenshot", "controls-buttons", file("buttons.png")}, offscreen());
    ASSERT_EQ(shot.exitCode, 0) << shot.err.toStdString();
    QImage image(file("buttons.png"));
    // A file that is absent or unreadable gives a null image of size 0 x 0, so this check covers
    // that too.
    EXPECT_EQ(image.size(), QSize(760, 520));

    EXPECT_EQ(run({"--screenshot", "no-such-entry", file("none.png")}, offscreen()).exitCode, 2);
}

// Without the Lato faces, each missing face is told once, and the text is set in the
// face fontconfig offers instead.
TEST_F(ScreenshotProgramTest, AMissingFontFaceIsLoggedOnceAndTheScreenStillRenders) {
    QFile config(file("fonts.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Only the DejaVu folder is listed, so Lato is not found even on a machine that has it
    // installed. The cache goes into the test's folder, apart from the user's own.
    config.write(QString("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                         "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
                         "<cachedir>%1</cachedir></fontconfig>\n")
                     .arg(file("fontcache"))
                     .toUtf8());
    // Closing flushes the text to disk before the child process reads it.
    config.close();
    QProcessEnvironment environment = offscreen();
    environment.insert("FONTCONFIG_FILE", file("fonts.conf"));

    Run shot = run({"--screenshot", "theme-fonts", file("fonts.png")}, environment);
    ASSERT_EQ(shot.exitCode, 0) << shot.err.toStdString();
    EXPECT_FALSE(QImage(file("fonts.png")).isNull());
    for (const char* face : {"Lato-Regular", "Lato-Bold", "Lato-Light"}) {
        EXPECT_EQ(shot.err.count(QString("The font face %1 is missing").arg(face)), 1)
            << face << "\n"
            << shot.err.toStdString();
    }
}

}  // namespace
