#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>

// One client per user session. The first start listens on a local socket named after
// the user; a second start finds it, asks the running client to show its window and
// ends, as a second launch brings the running application to the front.
class SingleInstance : public QObject {
    Q_OBJECT

  public:
    explicit SingleInstance(QString name);

    // True when another client answered and was asked to show its window.
    bool askRunningInstanceToShow();
    // Listens for later starts; `show` runs for each on the main thread.
    bool listen(std::function<void()> show);

    // The socket's name for the user of this process.
    static QString nameForCurrentUser();

  private:
    QString name_;
    QLocalServer server_;
    std::function<void()> show_;
};
