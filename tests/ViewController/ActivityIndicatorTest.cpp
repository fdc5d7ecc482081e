/*
 * Checks the frame animation of CustomActivityIndicator: order, stopping, restarting, placement
 * and missing artwork. The indicator starts by itself when constructed and emits frameShown with a
 * zero-based index, while the image names count from 1, so index 0 is "wait4[1].png". The tests
 * watch that signal with a QSignalSpy and let the event loop run, as no step happens without it.
 * Indicators are children of the fixture's window, which deletes them.
 */
#include "ViewController/Controls/CustomActivityIndicator.h"
#include "ViewController/Resources/Resources.h"
#include "tests/ViewController/support/UiTest.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

// The compiled-in artwork, taken away and given back, to see the indicator without it.
// (Registration functions live in the global namespace.)
static void withdrawArtwork() {
    Q_CLEANUP_RESOURCE(ombrel_resources);
}
static void restoreArtwork() {
    Q_INIT_RESOURCE(ombrel_resources);
}

namespace {

using namespace std::chrono_literals;
using ombrel::testing::TestWindow;
using ombrel::testing::UiTest;

// Shortens the step to 10 ms so that a full round takes well under a second. The window is shown
// because a child widget counts as visible only if its parents are.
class ActivityIndicatorTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ombrel::ui::UiSettings quick;
        quick.animationDurationScale = 0;
        quick.activityIndicatorStep = 10ms;
        setUiSettings(quick);
        window_.show();
    }

    std::vector<int> shown(const QSignalSpy& spy) const {
        std::vector<int> indices;
        for (const auto& arguments : spy) {
            indices.push_back(arguments.at(0).toInt());
        }
        return indices;
    }

    QImage frame(int number) const {
        return ombrel::ui::imageNamed(QString("wait4[%1].png").arg(number)).toImage();
    }

    TestWindow window_;
};

TEST_F(ActivityIndicatorTest, ShowsItsFramesInOrderFromTheFirstAndWraps) {
    auto* indicator = new CustomActivityIndicator(QRect(0, 0, 200, 120), &window_);
    EXPECT_EQ(indicator->imageView()->pixmap().toImage(), frame(1)) << "at once";
    // The constructor has already shown index 0, before the spy was attached, so the recorded list
    // begins with 1.
    QSignalSpy steps(indicator, &CustomActivityIndicator::frameShown);
    ASSERT_TRUE(processEventsUntil([&] { return steps.count() >= 8; }));
    std::vector<int> order = shown(steps);
    // More than eight steps may have arrived by the time the wait ends; the surplus is cut off
    // before comparing.
    order.resize(8);
    // With seven frames, index 6 is followed by 0. For the 64 by 50 view below, x is (200 - 64) /
    // 2 = 68 and y is 120 - 50 - 30 = 40.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));
    EXPECT_EQ(indicator->imageView()->geometry(), QRect(68, 40, 64, 50))
        << "centred across, 30 above the bottom";
}

TEST_F(ActivityIndicatorTest, StopsWithTheFrameInPlaceOrHidden) {
    auto* keeps = new CustomActivityIndicator(QRect(0, 0, 200, 120), &window_);
    auto* hides = new CustomActivityIndicator(QRect(0, 0, 200, 120), &window_);
    hides->setHidesWhenStopped(true);
    QSignalSpy steps(keeps, &CustomActivityIndicator::frameShown);
    ASSERT_TRUE(processEventsUntil([&] { return steps.count() >= 2; }));
    keeps->stopAnimating();
    hides->stopAnimating();
    QImage last = keeps->imageView()->pixmap().toImage();
    int stepsAtStop = steps.count();
    // Six times the step interval, long enough for a timer left running to show itself.
    QTest::qWait(60);
    EXPECT_EQ(steps.count(), stepsAtStop) << "no step after the stop";
    EXPECT_TRUE(keeps->isVisible());
    EXPECT_EQ(keeps->imageView()->pixmap().toImage(), last);
    EXPECT_FALSE(hides->isVisible());

    hides->startAnimating();
    EXPECT_TRUE(hides->isVisible());
    // Starting again goes back to the first frame and does not resume where it stopped.
    EXPECT_EQ(hides->imageView()->pixmap().toImage(), frame(1));
}

// However often it is started, one step follows another at the interval: never two
// chains of steps at once.
TEST_F(ActivityIndicatorTest, RestartingLeavesASingleChainOfSteps) {
    ombrel::ui::UiSettings settings = ombrel::ui::UiSettings::current();
    settings.activityIndicatorStep = 25ms;
    setUiSettings(settings);
    auto* indicator = new CustomActivityIndicator(QRect(0, 0, 200, 120), &window_);
    indicator->startAnimating();
    indicator->startAnimating();
    QSignalSpy steps(indicator, &CustomActivityIndicator::frameShown);
    QElapsedTimer elapsed;
    elapsed.start();
    // Together with the constructor this is the fourth start. If each left its own chain running,
    // 300 ms would bring about 48 steps in place of about 12.
    indicator->startAnimating();
    EXPECT_EQ(shown(steps), std::vector<int>{0}) << "a restart shows the first frame";
    QTest::qWait(300);
    // Uses the measured time, not the nominal 300 ms, so a slow machine that waits longer is also
    // allowed more steps.
    const qint64 intervals = elapsed.elapsed() / 25;
    // The frame shown by the restart itself is not a timed step, hence the minus one; the extra
    // interval allows for timer jitter.
    EXPECT_LE(steps.count() - 1, intervals + 1);
    EXPECT_GE(steps.count(), 3) << "it keeps going";
}

TEST_F(ActivityIndicatorTest, TheNextFrameFollowsAResizeToTheNewCentre) {
    ombrel::ui::UiSettings settings = ombrel::ui::UiSettings::current();
    // Long enough that no step comes between the resize and the check that the frame has not
    // moved.
    settings.activityIndicatorStep = 200ms;
    setUiSettings(settings);
    auto* indicator = new CustomActivityIndicator(QRect(0, 0, 200, 120), &window_);
    indicator->resize(100, 120);
    EXPECT_EQ(indicator->imageView()->x(), 68) << "the frame on screen keeps its place";
    QSignalSpy steps(indicator, &CustomActivityIndicator::frameShown);
    ASSERT_TRUE(processEventsUntil([&] { return steps.count() >= 1; }));
    // The step centres the view again: (100 - 64) / 2 = 18.
    EXPECT_EQ(indicator->imageView()->x(), 18);
}

TEST_F(ActivityIndicatorTest, MissingFramesAreLoggedOnceAndTheAnimationGoesOn) {
    // Without this first lookup, the indicators' own lookups would register the artwork again
    // after it was withdrawn.
    ombrel::ui::imageNamed("statusBar");  // the artwork is registered on first use
    withdrawArtwork();
    auto* first = new CustomActivityIndicator(QRect(0, 0, 200, 120), &window_);
    auto* second = new CustomActivityIndicator(QRect(0, 0, 200, 120), &window_);
    // Given back as soon as both indicators exist, so that later tests find it. Their frames were
    // looked up during construction and stay empty.
    restoreArtwork();
    int lines = 0;
    for (const auto& line : log().lines()) {
        if (line.text.find("is missing") != std::string::npos) {
            ++lines;
        }
    }
    EXPECT_EQ(lines, CustomActivityIndicator::kFrameCount) << "once per frame, not per indicator";
    EXPECT_TRUE(log().contains("The image \"wait4[1].png\" is missing"));
    QSignalSpy steps(second, &CustomActivityIndicator::frameShown);
    // Eight steps take the indicator past a full round, so empty frames do not halt it.
    ASSERT_TRUE(processEventsUntil([&] { return steps.count() >= 8; }));
    EXPECT_TRUE(first->imageView()->pixmap().isNull()) << "an empty image in its place";
}

}  // namespace
