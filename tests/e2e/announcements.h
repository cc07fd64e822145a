#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

namespace tarvelo::e2e {

// What the host's process has told a screen reader since this was made: the names of the
// objects that showed (alerts, dialogs, windows), names changed and texts inserted, as a
// screen reader hears them announced, so a message gone again before anyone looked is still
// heard. Listens while it lives; the events come in on the main thread's event loop.
class Announcements {
public:
    explicit Announcements(qint64 processId);
    ~Announcements();
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;

    // One line per announcement: "alert: Synced 1 word to your account.".
    QStringList heard() const;
    // Waits until something said `text` (as readsAs() compares, partly); false after the
    // deadline.
    bool waitFor(const QString& text,
                 std::chrono::milliseconds deadline = std::chrono::seconds(20));

    struct Listener;

private:
    std::unique_ptr<Listener> _listener;
};

} // namespace tarvelo::e2e
