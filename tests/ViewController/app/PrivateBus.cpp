/*
 * Starts a dbus-daemon with a configuration written to a temporary folder, reads the address it
 * prints, and opens named connections to it. Each failed step records a reason and leaves the
 * address empty, which is how isRunning() reports failure.
 */
#include "tests/ViewController/app/PrivateBus.h"

#include <QFile>

namespace ombrel::testing {

namespace {

// Everyone may own any name and send to anyone: the daemon serves one test.
constexpr const char* kConfiguration = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

}  // namespace

PrivateBus::PrivateBus() {
    if (!folder_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return;
    }
    const QString configuration = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QString::fromLatin1(kConfiguration).arg(folder_.path()).toUtf8()) < 0) {
        why_ = QStringLiteral("the configuration could not be written");
        return;
    }
    // Closing flushes the buffered text, so the daemon finds the whole configuration when it
    // starts.
    file.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + configuration, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(5000)) {
        why_ = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    // Output may arrive in pieces, so this waits for a full line. It gives up when 5 seconds bring
    // nothing new or the daemon exits; the address may then be empty.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) {
        why_ = QStringLiteral("dbus-daemon gave no address");
    }
}

PrivateBus::~PrivateBus() {
    // Qt keeps connections by name for the whole process, so they are dropped here, while the
    // daemon still runs.
    for (const auto& name : connections_) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        // A daemon that ignores the polite request for 5 seconds is killed, then waited for so
        // that the process is reaped.
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
}

QDBusConnection PrivateBus::connect(const QString& name) {
    connections_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

}  // namespace ombrel::testing
