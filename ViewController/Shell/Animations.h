#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// Every animation of the screens goes through here, so that one setting
// (UiSettings::animationDurationScale) stretches or removes them all. Completions
// always run later, from the event loop, as the platform's animation groups do.
namespace ombrel::ui::animations {

// `duration` under the current scale.
std::chrono::milliseconds scaled(std::chrono::milliseconds duration);

// Moves a value from `from` to `to` over `duration`, handing each step to `apply`,
// then runs `done`. It belongs to `owner` and ends with it; a later animation of the
// same owner under the same key replaces it (the replaced one never runs `done`).
// With a scaled duration of 0 the value jumps to `to` at once.
void animate(QObject* owner, const QString& key, double from, double to,
             std::chrono::milliseconds duration, const std::function<void(double)>& apply,
             std::function<void()> done = {});

// Stops the owner's animation under `key`, leaving its value where it is.
void stop(QObject* owner, const QString& key);

// Whether the owner has an animation under `key` that has not ended.
bool isRunning(QObject* owner, const QString& key);

// Runs `job` after `delay` under the current scale (at the next turn of the event
// loop when that is 0), unless `owner` is gone by then.
void after(QObject* owner, std::chrono::milliseconds delay, std::function<void()> job);

// Keeps `held` until the next turn of the event loop. A screen owned by a
// std::shared_ptr that lets go of itself from one of its own signals (a click on its
// own button) ends there rather than inside the signal, as deleteLater would end it.
// Without an event loop it is let go at once.
void releaseLater(std::shared_ptr<void> held);

}  // namespace ombrel::ui::animations
