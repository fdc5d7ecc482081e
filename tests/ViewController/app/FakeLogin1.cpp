/*
 * Plays logind's manager on a test bus, with its D-Bus slots running on a thread of its own while
 * the test asks questions from another. Each Inhibit call makes a pipe whose read end stays here,
 * and polling those read ends shows which inhibitors are still held. The mutex covers the
 * descriptors and the last arguments, which both threads touch.
 */
#include "tests/ViewController/app/FakeLogin1.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ombrel::testing {

namespace {
constexpr const char* kLogin1Path = "/org/freedesktop/login1";
constexpr const char* kLogin1Interface = "org.freedesktop.login1.Manager";
}  // namespace

bool FakeLogin1::serveOn(QDBusConnection bus) {
    bus_ = bus;
    thread_.start();
    // Moved before it is registered, so even the first incoming call runs on the service thread. A
    // caller blocked on the main thread would otherwise wait for itself.
    moveToThread(&thread_);
    return bus_.registerObject(kLogin1Path, this, QDBusConnection::ExportAllSlots) &&
           bus_.registerService(QStringLiteral("org.freedesktop.login1"));
}

FakeLogin1::~FakeLogin1() {
    if (bus_.isConnected()) {
        bus_.unregisterObject(kLogin1Path);
        bus_.unregisterService(QStringLiteral("org.freedesktop.login1"));
    }
    thread_.quit();
    thread_.wait();
    // Closed only after the thread has ended, when no Inhibit call can still add to the list.
    for (const int fd : readEnds_) {
        ::close(fd);
    }
}

QDBusUnixFileDescriptor FakeLogin1::Inhibit(const QString& what, const QString& who,
                                            const QString& why, const QString& mode) {
    const std::lock_guard lock(mutex_);
    lastInhibit_ = QStringList{what, who, why, mode};
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    readEnds_.push_back(ends[0]);
    // The reply carries a copy; ours goes at once, so the pipe hangs up when the
    // client closes its copy.
    QDBusUnixFileDescriptor descriptor(ends[1]);
    ::close(ends[1]);
    return descriptor;
}

int FakeLogin1::inhibitorsHeld() const {
    const std::lock_guard lock(mutex_);
    int held = 0;
    for (const int fd : readEnds_) {
        pollfd entry{fd, POLLIN, 0};
        // A zero timeout makes poll answer at once. It returns 0 while a write end is open
        // somewhere, and 1 after the hang-up, which is reported without being requested. With two
        // pipes and the first hung up, the result is 1.
        if (::poll(&entry, 1, 0) == 0) {
            ++held;
        }
    }
    return held;
}

void FakeLogin1::announceSleep(bool start) {
    announce("PrepareForSleep", start);
}

void FakeLogin1::announceShutdown(bool start) {
    announce("PrepareForShutdown", start);
}

void FakeLogin1::announce(const char* signal, bool start) {
    auto message =
        QDBusMessage::createSignal(kLogin1Path, kLogin1Interface, QString::fromLatin1(signal));
    message << start;
    bus_.send(message);
}

}  // namespace ombrel::testing
