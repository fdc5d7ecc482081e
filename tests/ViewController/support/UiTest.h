#pragma once

#include "ViewController/Shell/QtMainQueue.h"
#include "ViewController/Shell/UiSettings.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/di/Container.h"
#include "platform/log/Log.h"
#include "tests/support/ScopedEnvironment.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ombrel::testing {

// The fixture of every UI test. Each test runs in the one application of the program
// (on the offscreen platform unless QT_QPA_PLATFORM says otherwise) with:
// - XDG_CONFIG_HOME and XDG_CACHE_HOME in a folder of its own, removed after, and the
//   standard user defaults in a file of that folder (defaultsPath());
// - the Qt main queue installed as the process's main queue;
// - the log captured (and kept off stderr);
// - animations scaled to nothing (UiSettings), the other settings at their defaults.
// Screen tests wire a core into container(), the test's own: the process-wide one is
// the application's alone, so a second client of the test gets a container of its own.
class UiTest : public ::testing::Test {
  protected:
    UiTest();
    ~UiTest() override;

    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& folder() const { return home_->folder(); }
    std::filesystem::path defaultsPath() const { return home_->configFolder() / "defaults.json"; }
    // Installs new standard defaults over the file, as the next run of the program reads it.
    void reopenDefaults();
    const platform::log::CaptureSink& log() const { return capture_->sink(); }
    ombrel::ui::QtMainQueue& mainQueue() const { return *mainQueue_; }

    // The container of this test, made on first use.
    platform::di::Container& container();
    const std::shared_ptr<platform::di::Container>& sharedContainer();

    // Changes the settings for the rest of the test.
    void setUiSettings(const ombrel::ui::UiSettings& settings);

    // Runs the event loop until `done` holds; false when the patience ran out.
    bool processEventsUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds patience = std::chrono::seconds(10));
    // Delivers what is pending, deferred deletions included.
    void processEvents();

  private:
    std::unique_ptr<TemporaryXdgHome> home_;
    std::unique_ptr<platform::log::ScopedCapture> capture_;
    std::shared_ptr<platform::defaults::UserDefaults> previousDefaults_;
    std::shared_ptr<ombrel::ui::QtMainQueue> mainQueue_;
    std::shared_ptr<platform::MainQueue> previousQueue_;
    std::shared_ptr<platform::di::Container> container_;
    ombrel::ui::UiSettings previousSettings_;
};

// What a widget and its children paint, offscreen at one pixel per unit, on a
// transparent ground (a window's own background left out).
QImage renderWidget(QWidget& widget);
// The colour of one pixel, alpha included.
QColor pixelAt(const QImage& image, int x, int y);
// Whether two colours differ by at most `tolerance` in every component.
bool nearColor(const QColor& actual, const QColor& expected, int tolerance = 2);
// The same for red, green and blue of a pixel that shows at all, as an antialiased
// edge does: partly covered, but in its own colour.
bool nearRgb(const QColor& actual, const QColor& expected, int tolerance = 3);
// "rgba(r, g, b, a)", for failure messages.
std::string describe(const QColor& color);

// The colours the tests compare against most.
inline const QColor kWhite(255, 255, 255);
inline const QColor kClear(0, 0, 0, 0);

// A white top-level window to put the widgets under test in, so that what they leave
// transparent shows white, as it would on a screen.
class TestWindow : public QWidget {
  public:
    explicit TestWindow(QSize size = QSize(400, 300));
};

}  // namespace ombrel::testing

#define EXPECT_RGB_NEAR(actual, expected)                                 \
    EXPECT_TRUE(::ombrel::testing::nearRgb((actual), (expected)))         \
        << "got " << ::ombrel::testing::describe(actual) << ", expected " \
        << ::ombrel::testing::describe(expected)

#define EXPECT_COLOR_NEAR(actual, expected)                               \
    EXPECT_TRUE(::ombrel::testing::nearColor((actual), (expected)))       \
        << "got " << ::ombrel::testing::describe(actual) << ", expected " \
        << ::ombrel::testing::describe(expected)
