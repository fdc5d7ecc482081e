#include "ViewController/Resources/Resources.h"

#include "platform/log/Log.h"

#include <QFile>
#include <QSet>

#include <mutex>

// Compiled in by the build into this static library: registered here, on first use,
// because the linker would otherwise drop the registration. (The registration
// function lives in the global namespace, so this one must too.)
static void registerCompiledResources() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(ombrel_resources); });
}

namespace ombrel::ui {
namespace {

void logMissingOnce(const QString& kind, const QString& name) {
    static std::mutex mutex;
    static QSet<QString> reported;
    std::lock_guard lock(mutex);
    QString key = kind + '/' + name;
    if (reported.contains(key)) {
        return;
    }
    reported.insert(key);
    platform::log::warning("Resources",
                           QString("The %1 \"%2\" is missing").arg(kind, name).toStdString());
}

}  // namespace

QString imageResourcePath(const QString& name) {
    return ":/images/" + name;
}

QString soundResourcePath(const QString& name) {
    return ":/sounds/" + name + ".wav";
}

QPixmap imageNamed(const QString& name) {
    registerCompiledResources();
    QPixmap image(imageResourcePath(name));
    if (image.isNull()) {
        logMissingOnce("image", name);
    }
    return image;
}

QByteArray soundDataNamed(const QString& name) {
    registerCompiledResources();
    QFile file(soundResourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        logMissingOnce("sound", name);
        return {};
    }
    return file.readAll();
}

}  // namespace ombrel::ui
