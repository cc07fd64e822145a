#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace tarvelo::platform {

// One posted notification: its name ("tarvelo.showSurface") and its user info.
struct Notification {
    QString name;
    QVariantMap userInfo;
};

// The host's in-process notification center: parts of the host post notifications by name
// and others observe them, without knowing each other. Observers run on the main thread:
// a post from the main thread runs them before it returns, a post from another thread
// queues them to the main thread. Create and observe on the main thread.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using Observer = std::function<void(const Notification&)>;

    NotificationCenter() = default;

    // The process's center, shared by the plug-in and the application shell.
    static NotificationCenter& defaultCenter();

    // Runs `observer` for every later post of `name`, in the order observers were added.
    // The center holds `owner` weakly: once it is destroyed the observer never runs again.
    // Observers are never removed otherwise; they last as long as the center.
    void observe(const QString& name, QObject* owner, Observer observer);

    void post(const QString& name, const QVariantMap& userInfo = {});

private:
    struct Entry {
        QPointer<QObject> owner;
        Observer observer;
    };
    void deliver(const Notification& notification);

    QHash<QString, QList<Entry>> _observers;
};

} // namespace tarvelo::platform
