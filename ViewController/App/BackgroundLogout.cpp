/*
 * Queues each log-out and its follow-up as one task, so `done` is posted only once `logout` has
 * returned.
 */
#include "ViewController/App/BackgroundLogout.h"

#include "platform/runloop/MainQueue.h"

void BackgroundLogout::run(std::function<void()> logout, std::function<void()> done) {
    queue_.async([logout = std::move(logout), done = std::move(done)]() mutable {
        // An empty `logout` still leads to `done`.
        if (logout) {
            logout();
        }
        if (done) {
            platform::MainQueue::main()->post(std::move(done));
        }
    });
}
