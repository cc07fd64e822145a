/*
 * Keeps observers in lists by name and hands each post to the list for its name. Every delivery
 * runs on the center's own thread, so the table needs no lock.
 */
#include "platform/notification_center/notification_center.h"

#include <QCoreApplication>
#include <QThread>

namespace tarvelo::platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    // Built on the first call and bound to that caller's thread, so the first call must come from
    // the main thread.
    static NotificationCenter center;
    return center;
}

void NotificationCenter::observe(const QString& name, QObject* owner, Observer observer) {
    _observers[name].append(Entry{owner, std::move(observer)});
}

void NotificationCenter::post(const QString& name, const QVariantMap& userInfo) {
    Notification notification{name, userInfo};
    if (QThread::currentThread() == thread()) {
        deliver(notification);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, notification] { deliver(notification); }, Qt::QueuedConnection);
}

void NotificationCenter::deliver(const Notification& notification) {
    auto found = _observers.find(notification.name);
    if (found == _observers.end())
        return;
    found->removeIf([](const Entry& entry) { return entry.owner.isNull(); });
    // An observer may add observers while it runs; those see the next post.
    const QList<Entry> entries = *found;
    // The owner is checked again because an observer that ran earlier in this loop may have
    // destroyed it.
    for (const Entry& entry : entries) {
        if (entry.owner)
            entry.observer(notification);
    }
}

} // namespace tarvelo::platform
