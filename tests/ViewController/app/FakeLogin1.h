#pragma once

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <mutex>
#include <vector>

namespace ombrel::testing {

// logind's manager as far as the power adapter uses it, on a test's bus: hands out
// inhibitors (the write end of a pipe; the read end tells when every copy is closed)
// and announces sleep, wake and power-off.
class FakeLogin1 : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

  public:
    // Owns the name on `bus`; false when it could not.
    bool serveOn(QDBusConnection bus);
    ~FakeLogin1() override;

    void announceSleep(bool start);
    void announceShutdown(bool start);

    // Inhibitors asked for, and how many of them are still held by someone.
    int inhibitorsTaken() const {
        const std::lock_guard lock(mutex_);
        return static_cast<int>(readEnds_.size());
    }
    int inhibitorsHeld() const;
    // The arguments of the last Inhibit call: what, who, why, mode.
    QStringList lastInhibit() const {
        const std::lock_guard lock(mutex_);
        return lastInhibit_;
    }

  public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

  private:
    void announce(const char* signal, bool start);

    QDBusConnection bus_{QString()};
    // The service answers on a thread of its own, since the adapters under test
    // call it synchronously from the main thread.
    QThread thread_;
    mutable std::mutex mutex_;  // guards what the two threads share
    std::vector<int> readEnds_;
    QStringList lastInhibit_;
};

}  // namespace ombrel::testing
