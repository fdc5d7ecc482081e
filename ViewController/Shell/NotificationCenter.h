#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace ombrel::ui {

// The named notifications that screens post and observe ("beginResize", "didResize",
// "endResize", "updateSelectedDevices"). An observer is a QObject and its handler;
// observers go by themselves when their object is destroyed. Main thread only: the
// calls of another thread are a programming error (std::logic_error).
class NotificationCenter {
  public:
    using ObserverId = std::uint64_t;

    // The centre the screens share.
    static NotificationCenter& defaultCenter();

    ObserverId addObserver(QObject* observer, const QString& name, std::function<void()> handler);
    // Every observation of `observer`, or only those of `name`.
    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name);
    void removeObserver(ObserverId id);

    // Tells every observer of `name`, in the order they came. An observer added while
    // a notification is delivered hears the next one; one removed hears no more.
    void post(const QString& name);

  private:
    struct Observation {
        ObserverId id;
        QPointer<QObject> observer;
        QString name;
        std::function<void()> handler;
    };

    void requireMainThread() const;

    std::vector<Observation> observations_;
    ObserverId lastId_ = 0;
};

}  // namespace ombrel::ui
