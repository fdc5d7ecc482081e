// The "Please wait" popup over a screen the size of the main window: one step of its
// spinner, painted as the window paints it (the spinner's part and what lies beneath
// it, the blurred content area). The counter "core" is the share of one core that
// the spinner takes at its pace; "still" paints the same part of a screen without a
// popup, the floor.
#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Controls/CustomActivityIndicator.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Shell/QtMainQueue.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/startup/CoreRegistration.h"
#include "platform/di/Container.h"
#include "platform/log/Log.h"
#include "toolkit/KTBaseViewController.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A screen as full as the log-in screen: a coloured ground, a form and its labels.
class FormScreen : public BaseViewController {
  public:
    FormScreen() {
        resize(320, 700);
        auto* ground = new NSViewColor(contentView());
        ground->changeColor(ombrelVeryLightGreyColor());
        ground->setGeometry(0, 0, 320, 640);
        for (int row = 0; row < 12; ++row) {
            auto* label = new QLabel(QStringLiteral("A line of the form, row %1").arg(row), ground);
            label->setGeometry(20, 20 + row * 48, 280, 20);
            auto* button = new QPushButton(QStringLiteral("Button"), ground);
            button->setGeometry(20, 42 + row * 48, 120, 22);
        }
    }
};

struct Screen {
    Screen() {
        platform::log::setDefaultSinksEnabled(false);
        platform::MainQueue::setMain(std::make_shared<ombrel::ui::QtMainQueue>());
        container = std::make_shared<platform::di::Container>();
        platform::di::Container::setDefault(container);
        registerCore(*container);
        screen = KTBaseViewController::make<FormScreen>(*container);
        screen->show();
        QCoreApplication::processEvents();
    }
    ~Screen() {
        screen.reset();
        QCoreApplication::processEvents();
        platform::di::Container::setDefault(nullptr);
        platform::MainQueue::setMain(nullptr);
    }
    std::shared_ptr<platform::di::Container> container;
    std::shared_ptr<FormScreen> screen;
};

// The spinner steps at once here, so that each iteration is one frame's work; its
// share of a core is that work over the real pace.
constexpr std::chrono::milliseconds kRealStep = ombrel::ui::UiSettings{}.activityIndicatorStep;

void reportCore(benchmark::State& state) {
    state.counters["core"] = benchmark::Counter(
        double(state.iterations()) * std::chrono::duration<double>(kRealStep).count(),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WaitingPopupSpinnerStep(benchmark::State& state) {
    Screen s;
    s.screen->displayWaitingPopupForTitle(QStringLiteral("Please wait"));
    // Past the popup's fade and its blur's rise.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ombrel::ui::UiSettings fast;
    fast.activityIndicatorStep = std::chrono::milliseconds(0);
    ombrel::ui::UiSettings::setCurrent(fast);
    CustomActivityIndicator* spinner = s.screen->myPopupOver()->activityIndicator();
    int frames = 0;
    QObject::connect(spinner, &CustomActivityIndicator::frameShown, [&frames] { ++frames; });
    for (auto _ : state) {
        // The next frame, then the window's paint of it.
        const int before = frames;
        while (frames == before) {
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
    }
    ombrel::ui::UiSettings::setCurrent({});
    reportCore(state);
}

void BM_StillScreenSameArea(benchmark::State& state) {
    Screen s;
    QWidget area(s.screen->contentView());
    area.setAttribute(Qt::WA_TranslucentBackground);
    area.setGeometry(110, 300, 100, 100);
    area.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        area.update();
        QCoreApplication::processEvents();
    }
    reportCore(state);
}

BENCHMARK(BM_WaitingPopupSpinnerStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StillScreenSameArea)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
