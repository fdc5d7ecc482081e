#pragma once

#include "platform/power/PowerEvents.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <memory>

namespace platform::power {

// logind's PrepareForSleep and PrepareForShutdown on the system bus (or the bus
// given), with a "delay" inhibitor taken at start and again after each wake, so the
// handlers run before the system goes. The inhibitor is released once the handler
// has run and has let go of its PowerDelay. Without logind it logs once and follows
// nothing. Lives on the main thread, where the bus delivers its signals.
class LogindPowerEvents final : public QObject, public PowerEvents {
    Q_OBJECT

  public:
    explicit LogindPowerEvents(QDBusConnection bus = QDBusConnection::systemBus());
    ~LogindPowerEvents() override;

    void start(Handlers handlers) override;

    // Whether an inhibitor is held now, for the tests.
    bool holdsInhibitor() const { return inhibitor_.isValid(); }

  private slots:
    void prepareForSleep(bool start);
    void prepareForShutdown(bool start);

  private:
    void takeInhibitor();
    // The inhibitor held so far, in a delay the handler may keep.
    std::shared_ptr<PowerDelay> handOverInhibitor();

    QDBusConnection bus_;
    Handlers handlers_;
    QDBusUnixFileDescriptor inhibitor_;
    bool started_ = false;
};

}  // namespace platform::power
