// Renders a registered control, popup or screen with sample data to a PNG file:
//   ombrel-screenshot --list
//   ombrel-screenshot --screenshot NAME FILE
//   ombrel-screenshot --show NAME      (stays open, to try the controls by hand)
// Under a display server (scripts/screens runs it under Xvfb) the window is taken
// from the screen as the window system shows it; on the offscreen platform it is
// painted into an image. Animations are scaled to nothing, so each shows its end.

#include "ViewController/Gallery/ScreenshotRegistry.h"
#include "ViewController/Shell/QtMainQueue.h"
#include "ViewController/Shell/UiSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QWindow>

#include <cstdio>
#include <memory>

namespace {

using ombrel::ui::ScreenshotRegistry;

void runEventsFor(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

int list(const ScreenshotRegistry& registry) {
    QTextStream out(stdout);
    for (const auto& entry : registry.entries()) {
        out << entry.name << '\t' << entry.description << '\n';
    }
    return 0;
}

// The entry's widget in a window of its own, shown; none when there is no such entry.
std::unique_ptr<QWidget> showEntry(const ScreenshotRegistry& registry, const QString& name) {
    const ScreenshotRegistry::Entry* entry = registry.find(name);
    if (entry == nullptr) {
        std::fprintf(stderr, "No screenshot is named %s; --list names them.\n", qPrintable(name));
        return nullptr;
    }
    std::unique_ptr<QWidget> widget = entry->make();
    widget->setWindowTitle(name);
    widget->show();
    return widget;
}

int show(const ScreenshotRegistry& registry, const QString& name) {
    std::unique_ptr<QWidget> widget = showEntry(registry, name);
    return widget ? QApplication::exec() : 2;
}

int screenshot(const ScreenshotRegistry& registry, const QString& name, const QString& file) {
    std::unique_ptr<QWidget> widget = showEntry(registry, name);
    if (!widget) {
        return 2;
    }
    QElapsedTimer waited;
    waited.start();
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) &&
           waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    widget->activateWindow();
    if (auto* focus = widget->findChild<QWidget*>("initialFocus")) {
        focus->setFocus(Qt::OtherFocusReason);
    }
    runEventsFor(300);

    QPixmap shot;
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && widget->screen()) {
        shot = widget->screen()->grabWindow(widget->winId());
    }
    if (shot.isNull()) {
        shot = widget->grab();
    }
    if (!shot.save(file, "PNG")) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    ombrel::ui::UiSettings settings;
    settings.animationDurationScale = 0;
    ombrel::ui::UiSettings::setCurrent(settings);
    auto queue = std::make_shared<ombrel::ui::QtMainQueue>();
    platform::MainQueue::setMain(queue);

    ScreenshotRegistry registry;
    ombrel::ui::registerControlGallery(registry);
    ombrel::ui::registerScreenGallery(registry);
    ombrel::ui::registerTokensGallery(registry);
    ombrel::ui::registerImportSchedulingGallery(registry);

    const QStringList arguments = QCoreApplication::arguments();
    int result = 2;
    if (arguments.size() == 2 && arguments[1] == "--list") {
        result = list(registry);
    } else if (arguments.size() == 4 && arguments[1] == "--screenshot") {
        result = screenshot(registry, arguments[2], arguments[3]);
    } else if (arguments.size() == 3 && arguments[1] == "--show") {
        result = show(registry, arguments[2]);
    } else {
        std::fprintf(stderr, "usage: %s --list | --screenshot NAME FILE | --show NAME\n", argv[0]);
    }
    platform::MainQueue::setMain(nullptr);
    return result;
}
