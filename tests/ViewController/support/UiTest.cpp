/*
 * Gives each UI test its own surroundings by swapping process-wide state (standard defaults, main
 * queue, UI settings) for the test's own, and puts the former state back afterwards. Beside the
 * fixture stand helpers that draw a widget into an image and compare its pixels with a tolerance.
 */
#include "tests/ViewController/support/UiTest.h"

#include "platform/defaults/JsonFileDefaults.h"

#include <QApplication>
#include <QTest>

#include <string>

namespace ombrel::testing {

UiTest::UiTest() = default;
UiTest::~UiTest() = default;

void UiTest::SetUp() {
    ASSERT_NE(qApp, nullptr) << "the UI tests run in a program with an application";
    home_ = std::make_unique<TemporaryXdgHome>("ombrel-ui");
    capture_ = std::make_unique<platform::log::ScopedCapture>();
    previousDefaults_ = platform::defaults::UserDefaults::standard();
    // Needs the temporary home to exist already, because the defaults file lies in its config
    // folder. The former defaults were saved just before, as this call replaces them.
    reopenDefaults();
    mainQueue_ = std::make_shared<ombrel::ui::QtMainQueue>();
    previousQueue_ = platform::MainQueue::setMain(mainQueue_);
    previousSettings_ = ombrel::ui::UiSettings::current();
    ombrel::ui::UiSettings quick;
    quick.animationDurationScale = 0;
    ombrel::ui::UiSettings::setCurrent(quick);
}

void UiTest::TearDown() {
    // Pending events run first, while the test's queue, settings and defaults are still installed.
    // The container goes next for the same reason, and the folder last, after the defaults that
    // use a file in it.
    processEvents();
    container_.reset();
    ombrel::ui::UiSettings::setCurrent(previousSettings_);
    platform::MainQueue::setMain(std::move(previousQueue_));
    mainQueue_.reset();
    platform::defaults::UserDefaults::setStandard(std::move(previousDefaults_));
    capture_.reset();
    home_.reset();
}

void UiTest::reopenDefaults() {
    platform::defaults::UserDefaults::setStandard(
        std::make_shared<platform::defaults::JsonFileDefaults>(defaultsPath()));
}

platform::di::Container& UiTest::container() {
    return *sharedContainer();
}

const std::shared_ptr<platform::di::Container>& UiTest::sharedContainer() {
    if (!container_) {
        container_ = std::make_shared<platform::di::Container>();
    }
    return container_;
}

void UiTest::setUiSettings(const ombrel::ui::UiSettings& settings) {
    ombrel::ui::UiSettings::setCurrent(settings);
}

bool UiTest::processEventsUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds patience) {
    return QTest::qWaitFor(done, static_cast<int>(patience.count()));
}

void UiTest::processEvents() {
    // Processing events by hand doesn't carry out deferred deletions, so they are sent explicitly:
    // once for objects already waiting, and again for those that the events in between gave up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage renderWidget(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Without the window's own background: what the widget leaves clear stays clear.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixelAt(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

bool nearColor(const QColor& actual, const QColor& expected, int tolerance) {
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    return near(actual.red(), expected.red()) && near(actual.green(), expected.green()) &&
           near(actual.blue(), expected.blue()) && near(actual.alpha(), expected.alpha());
}

bool nearRgb(const QColor& actual, const QColor& expected, int tolerance) {
    QColor opaque(actual.red(), actual.green(), actual.blue());
    // Coverage is left out of the comparison: a pixel (200, 0, 0, 128) passes for an expected
    // (202, 0, 0, 255), where nearColor would fail on alpha. A fully clear pixel has no colour to
    // compare and fails.
    return actual.alpha() > 0 &&
           nearColor(opaque, QColor(expected.red(), expected.green(), expected.blue()), tolerance);
}

std::string describe(const QColor& color) {
    return "rgba(" + std::to_string(color.red()) + ", " + std::to_string(color.green()) + ", " +
           std::to_string(color.blue()) + ", " + std::to_string(color.alpha()) + ")";
}

TestWindow::TestWindow(QSize size) {
    resize(size);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
}

}  // namespace ombrel::testing
