/*
 * Passes on the reachability signal of Qt's shared network information as a call of `changed`.
 * create() makes sure that a backend is loaded, start() connects to it and the destructor
 * disconnects.
 */
#include "platform/reachability/QtNetworkChangeSource.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QObject>

namespace platform::reachability {

std::unique_ptr<QtNetworkChangeSource> QtNetworkChangeSource::create() {
    if (QCoreApplication::instance() == nullptr) {
        return nullptr;
    }
    if (QNetworkInformation::instance() == nullptr &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<QtNetworkChangeSource>(new QtNetworkChangeSource());
}

QtNetworkChangeSource::~QtNetworkChangeSource() {
    // The lambda is connected without a context object whose end would break the connection, so it
    // has to be cut here.
    QObject::disconnect(connection_);
}

bool QtNetworkChangeSource::start(Changed changed) {
    auto* information = QNetworkInformation::instance();
    if (information == nullptr || !changed) {
        return false;
    }
    connection_ = QObject::connect(information, &QNetworkInformation::reachabilityChanged,
                                   [changed = std::move(changed)] { changed(); });
    return true;
}

}  // namespace platform::reachability
