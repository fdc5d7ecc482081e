#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace ombrel::testing {

// A D-Bus daemon of the test's own, on a socket in a temporary folder, so the tests
// never touch the session's or the system's bus. Connections made with connect()
// go when the bus goes.
class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // False, with the reason in why(), when no daemon could be started here.
    bool isRunning() const { return !address_.isEmpty(); }
    const QString& why() const { return why_; }

    // A new connection to the bus under a name of its own.
    QDBusConnection connect(const QString& name);

  private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QString why_;
    QStringList connections_;
};

}  // namespace ombrel::testing
