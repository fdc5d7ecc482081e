/*
 * Stands in for audio output in tests: the player hands out fake sounds that only track whether
 * they play, and keeps them for later lookup. Stopping and finishing share one ending, which
 * clears the flag at once but posts the handler, so a test must run the main queue before it sees
 * that call.
 */
#include "tests/ViewController/support/FakeSoundPlayer.h"

#include "ViewController/Resources/Resources.h"
#include "platform/runloop/MainQueue.h"

namespace ombrel::testing {

bool FakeSound::play() {
    if (playing_) {
        return false;
    }
    playing_ = true;
    playedOn_.push_back(playbackDeviceIdentifier());
    return true;
}

bool FakeSound::stop() {
    if (!playing_) {
        return false;
    }
    end(false);
    return true;
}

void FakeSound::finish() {
    if (playing_) {
        end(true);
    }
}

void FakeSound::end(bool finishedPlaying) {
    playing_ = false;
    // The lambda copies the handler, so the posted call doesn't depend on the sound still being
    // there.
    if (const FinishedHandler& handler = finishedHandler()) {
        platform::MainQueue::main()->post([handler, finishedPlaying] { handler(finishedPlaying); });
    }
}

std::shared_ptr<ombrel::ui::Sound> FakeSoundPlayer::soundNamed(const QString& name) {
    if (ombrel::ui::soundDataNamed(name).isEmpty()) {
        return nullptr;
    }
    auto sound = std::make_shared<FakeSound>(name);
    sounds_.push_back(sound);
    return sound;
}

std::shared_ptr<FakeSound> FakeSoundPlayer::sound(const QString& name) const {
    // Newest first.
    for (auto it = sounds_.rbegin(); it != sounds_.rend(); ++it) {
        if ((*it)->name() == name) {
            return *it;
        }
    }
    return nullptr;
}

}  // namespace ombrel::testing
