#include "app/SingleInstance.h"

#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr int kAnswerPatienceMs = 1000;
const char kShowRequest[] = "show\n";
}  // namespace

SingleInstance::SingleInstance(QString name) : name_(std::move(name)) {}

QString SingleInstance::nameForCurrentUser() {
    return QStringLiteral("ombrel-client-%1").arg(::getuid());
}

bool SingleInstance::askRunningInstanceToShow() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kAnswerPatienceMs)) {
        return false;
    }
    socket.write(kShowRequest);
    socket.waitForBytesWritten(kAnswerPatienceMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void()> show) {
    show_ = std::move(show);
    // Only this user may connect; a socket left by a crashed client is taken over.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(name_)) {
        QLocalServer::removeServer(name_);
        if (!server_.listen(name_)) {
            return false;
        }
    }
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // Any connection asks for the window; what it sends is not read.
            if (show_) {
                show_();
            }
        }
    });
    return true;
}
