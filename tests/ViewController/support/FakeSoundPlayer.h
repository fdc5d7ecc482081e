#pragma once

#include "ViewController/Sound/SoundPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

// A sound that plays nowhere: it records where it was played and ends when the test
// says so, telling its handler from the main queue as a real one does.
class FakeSound final : public ombrel::ui::Sound {
  public:
    explicit FakeSound(QString name) : name_(std::move(name)) {}

    bool play() override;
    bool stop() override;
    bool isPlaying() const override { return playing_; }

    // The sound reaches its end.
    void finish();

    const QString& name() const { return name_; }
    // The output of each play, by unique id ("" for the default output).
    const std::vector<std::string>& playedOn() const { return playedOn_; }

  private:
    void end(bool finishedPlaying);

    QString name_;
    bool playing_ = false;
    std::vector<std::string> playedOn_;
};

// Makes fake sounds of the resources that exist (none for a name without one, as the
// real player) and keeps every sound it made.
class FakeSoundPlayer final : public ombrel::ui::SoundPlayer {
  public:
    std::shared_ptr<ombrel::ui::Sound> soundNamed(const QString& name) override;

    // The last sound made under `name`, or none.
    std::shared_ptr<FakeSound> sound(const QString& name) const;

  private:
    std::vector<std::shared_ptr<FakeSound>> sounds_;
};

}  // namespace ombrel::testing
