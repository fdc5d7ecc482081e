/*
 * Checks the notification center, the lookup of localized texts and the animations, each on
 * objects the case creates for itself. Observers and delayed steps belong to a QObject and end
 * with it. A post reaches its observers before it returns, so those cases compare right
 * afterwards; completions of animations come from the event loop, so those cases wait with
 * processEventsUntil.
 */
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Shell/NotificationCenter.h"
#include "tests/ViewController/support/UiTest.h"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::UiTest;
using ombrel::ui::NotificationCenter;

class ShellServicesTest : public UiTest {};

TEST_F(ShellServicesTest, NotificationsReachTheirObserversInOrderUntilRemoved) {
    NotificationCenter center;
    QObject first;
    QObject second;
    std::vector<std::string> heard;
    center.addObserver(&first, "didResize", [&] { heard.push_back("first"); });
    center.addObserver(&second, "didResize", [&] { heard.push_back("second"); });
    center.addObserver(&second, "endResize", [&] { heard.push_back("second end"); });

    center.post("didResize");
    // Nobody observes this name, so the post passes without effect.
    center.post("beginResize");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));

    // Removal by object and name takes away one registration only: the second object still hears
    // "endResize" below.
    center.removeObserver(&second, "didResize");
    center.post("didResize");
    center.post("endResize");
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second", "first", "second end"}));

    // Removal by object alone drops whatever it still observes. The second object gave up
    // "didResize" earlier, so the last post reaches no one and the count stays at 4.
    center.removeObserver(&first);
    center.post("didResize");
    EXPECT_EQ(heard.size(), 4u);
}

TEST_F(ShellServicesTest, ObserversGoWithTheirObjectAndMayChangeTheListWhileHearing) {
    NotificationCenter center;
    auto gone = std::make_unique<QObject>();
    QObject stays;
    int heardByGone = 0;
    int heardByStays = 0;
    int heardByLate = 0;
    center.addObserver(gone.get(), "updateSelectedDevices", [&] { ++heardByGone; });
    NotificationCenter::ObserverId self = 0;
    // The handler captures the id by reference because it is known only once addObserver has
    // returned. It is set by the time a post runs the handler, which then removes itself and adds
    // another observer in mid-delivery.
    self = center.addObserver(&stays, "updateSelectedDevices", [&] {
        ++heardByStays;
        center.removeObserver(self);
        center.addObserver(&stays, "updateSelectedDevices", [&] { ++heardByLate; });
    });
    // Destroyed without removeObserver: the center has to drop the registration by itself, or the
    // post would run a handler of a dead object.
    gone.reset();
    center.post("updateSelectedDevices");
    EXPECT_EQ(heardByGone, 0);
    EXPECT_EQ(heardByStays, 1);
    EXPECT_EQ(heardByLate, 0) << "an observer added during delivery hears the next one";
    // The observer that removed itself stays at 1, and the one it added now hears its first post.
    center.post("updateSelectedDevices");
    EXPECT_EQ(heardByStays, 1);
    EXPECT_EQ(heardByLate, 1);
}

TEST_F(ShellServicesTest, NotificationsAreForTheMainThreadOnly) {
    NotificationCenter center;
    std::atomic<bool> refused{false};
    std::thread other([&] {
        // Caught inside the thread, since an exception that leaves a thread's function ends the
        // whole program. The flag is read after the join.
        try {
            center.post("didResize");
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    other.join();
    EXPECT_TRUE(refused.load());
}

TEST_F(ShellServicesTest, AMissingLocalizedKeyShowsTheKeyItself) {
    EXPECT_EQ(ombrel::ui::localizedString("Log out"), "Log out");
    EXPECT_EQ(ombrel::ui::localizedString("Show window"), "Show window");
    EXPECT_EQ(ombrel::ui::localizedString("no_such_text_key"), "no_such_text_key");
}

TEST_F(ShellServicesTest, AnimationsEndAtOnceAtScaleZeroAndRunTheirCourseOtherwise) {
    QObject owner;
    std::vector<double> values;
    bool done = false;
    ombrel::ui::animations::animate(
        &owner, "fade", 0, 1, 200ms, [&](double value) { values.push_back(value); },
        [&] { done = true; });
    EXPECT_EQ(values, std::vector<double>{1.0}) << "at scale 0 the value jumps to its end";
    EXPECT_FALSE(done) << "the completion comes later, from the event loop";
    ASSERT_TRUE(processEventsUntil([&] { return done; }));

    // Works on a copy of the current settings, so only the duration scale changes. From here on
    // animations take real time.
    ombrel::ui::UiSettings slow = ombrel::ui::UiSettings::current();
    slow.animationDurationScale = 1;
    setUiSettings(slow);
    EXPECT_EQ(ombrel::ui::animations::scaled(200ms), 200ms);
    values.clear();
    done = false;
    ombrel::ui::animations::animate(
        &owner, "fade", 0, 1, 60ms, [&](double value) { values.push_back(value); },
        [&] { done = true; });
    EXPECT_TRUE(ombrel::ui::animations::isRunning(&owner, "fade"));
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    // More than one value shows that there were steps on the way, and the last must be exactly the
    // end value.
    EXPECT_GT(values.size(), 1u);
    EXPECT_EQ(values.back(), 1.0);

    bool replacedDone = false;
    ombrel::ui::animations::animate(
        &owner, "fade", 0, 1, 10s, [](double) {}, [&] { replacedDone = true; });
    // The same owner and name as the 10 s animation, so this one takes its place.
    ombrel::ui::animations::animate(
        &owner, "fade", 1, 0, 20ms, [](double) {}, [&] { done = true; });
    // Still true from the run before. Clearing it after the start loses nothing, because a
    // completion arrives only once events are processed.
    done = false;
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_FALSE(replacedDone) << "a replaced animation never completes";
}

TEST_F(ShellServicesTest, ADelayedStepDoesNotOutliveItsOwner) {
    bool ran = false;
    {
        // The owner dies at the end of this block while its step is still waiting. The flag lives
        // outside, and the wait below gives the event loop time to run a step that survived.
        QObject owner;
        ombrel::ui::animations::after(&owner, 0ms, [&] { ran = true; });
    }
    QTest::qWait(10);
    EXPECT_FALSE(ran);
}

}  // namespace
