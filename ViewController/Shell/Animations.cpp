/*
 * Animates numbers on behalf of an owner object, without a registry of its own. Each animation is
 * a child of its owner and carries its key in the object name, which is how stop, isRunning and
 * animate find it again. Clearing that name ends its role at once, even though the object is
 * deleted later.
 */
#include "ViewController/Shell/Animations.h"

#include "ViewController/Shell/UiSettings.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace ombrel::ui::animations {
namespace {

QString objectNameFor(const QString& key) {
    return "animation:" + key;
}

QVariantAnimation* running(QObject* owner, const QString& key) {
    // Direct children only, so that an animation of a nested object under the same key is not
    // taken for the owner's.
    return owner->findChild<QVariantAnimation*>(objectNameFor(key), Qt::FindDirectChildrenOnly);
}

}  // namespace

std::chrono::milliseconds scaled(std::chrono::milliseconds duration) {
    double scale = UiSettings::current().animationDurationScale;
    // Written as a negation so that NaN counts as zero too, like a negative scale.
    if (!(scale > 0)) {
        return std::chrono::milliseconds::zero();
    }
    // Rounds to the nearest millisecond: 25 ms at 0.5 gives 13 ms.
    return std::chrono::milliseconds(std::llround(static_cast<double>(duration.count()) * scale));
}

void stop(QObject* owner, const QString& key) {
    if (QVariantAnimation* animation = running(owner, key)) {
        // deleteLater leaves the object a child for now; unnamed, it is no longer found.
        animation->setObjectName({});
        animation->disconnect();
        animation->stop();
        animation->deleteLater();
    }
}

bool isRunning(QObject* owner, const QString& key) {
    return running(owner, key) != nullptr;
}

void animate(QObject* owner, const QString& key, double from, double to,
             std::chrono::milliseconds duration, const std::function<void(double)>& apply,
             std::function<void()> done) {
    // Also needed before a jump: an older animation would go on overwriting the value.
    stop(owner, key);
    auto length = scaled(duration);
    if (length <= std::chrono::milliseconds::zero()) {
        apply(to);
        if (done) {
            QTimer::singleShot(0, owner, std::move(done));
        }
        return;
    }
    auto* animation = new QVariantAnimation(owner);
    animation->setObjectName(objectNameFor(key));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(static_cast<int>(length.count()));
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [apply](const QVariant& value) { apply(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, owner,
                     [animation, done = std::move(done)] {
                         // Cleared before `done`, which may start the next animation under the
                         // same key.
                         animation->setObjectName({});
                         if (done) {
                             done();
                         }
                     });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void after(QObject* owner, std::chrono::milliseconds delay, std::function<void()> job) {
    QTimer::singleShot(scaled(delay), owner, std::move(job));
}

void releaseLater(std::shared_ptr<void> held) {
    // Not through `after`: its owner would be the object held, which must not be
    // the one to let go of itself.
    if (auto* application = QCoreApplication::instance()) {
        // The timer's lambda holds the reference, and destroying the lambda releases it.
        QTimer::singleShot(0, application, [held = std::move(held)] {});
    }
}

}  // namespace ombrel::ui::animations
