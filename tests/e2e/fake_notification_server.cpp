// fake-notification-server --log FILE: the desktop's notification server for end-to-end tests,
// on the session bus of its environment. It owns org.freedesktop.Notifications, appends every
// Notify it receives to FILE as one JSON line ({"id", "app_name", "replaces_id", "summary",
// "body", "actions", "hints"}) and prints "ready" once the name is its own. A line
// "invoke ID KEY" on its input emits ActionInvoked(ID, KEY), as a click on the notification's
// action KEY would, and answers "invoked ID". It ends when its input closes.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Receives notifications over D-Bus: the public slots are the methods a client can call, the
// signals go out on the bus. The class info gives the interface its standard name; without it Qt
// would derive one from the class name and calls to org.freedesktop.Notifications would not match.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Keeps a reference only, so the file has to outlive the server; main declares it first.
    explicit NotificationServer(QFile& log)
        : _log(log) {}

    void invoke(uint id, const QString& actionKey) { Q_EMIT ActionInvoked(id, actionKey); }

public Q_SLOTS:
    // The parameter types and their order form the D-Bus signature susssasa{sv}i that clients
    // call, so the unused ones have to stay.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        Q_UNUSED(appIcon);
        Q_UNUSED(expireTimeout);
        // A replacement keeps its id and leaves the counter alone: two new notifications get 1 and
        // 2, one replacing 2 gets 2 again, and the next new one gets 3. Counting starts at 1
        // because 0 in replacesId means that nothing is replaced.
        const uint id = replacesId != 0 ? replacesId : _nextId++;
        // QJsonValue has no constructor for uint, so the ids are widened to qint64.
        const QJsonObject line{{QStringLiteral("id"), qint64(id)},
                               {QStringLiteral("app_name"), appName},
                               {QStringLiteral("replaces_id"), qint64(replacesId)},
                               {QStringLiteral("summary"), summary},
                               {QStringLiteral("body"), body},
                               {QStringLiteral("actions"), QJsonArray::fromStringList(actions)},
                               {QStringLiteral("hints"), QJsonObject::fromVariantMap(hints)}};
        // Compact output holds no raw line breaks, as those inside strings are escaped, so each
        // notification stays on one line for readers that split the file at newlines.
        _log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        // The test reads the file while this process runs; unflushed, the line could sit in the
        // buffer and the test would not see it.
        _log.flush();
        return id;
    }
    // Reason 3: closed by a call to CloseNotification.
    void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }
    QStringList GetCapabilities() {
        return {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
    }
    // The reference parameters are further D-Bus results, sent after the returned name in this
    // order.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("Tarvelo tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notification-server");
    }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QFile& _log;
    uint _nextId = 1;
};

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    // Standard output to a pipe is buffered in blocks, so without the flush the test would wait
    // for a line that has not left this process.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3 || arguments[1] != QStringLiteral("--log")) {
        std::fputs("usage: fake-notification-server --log FILE\n", stderr);
        return 2;
    }
    QFile log(arguments[2]);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        std::fprintf(stderr, "fake-notification-server: cannot write %s\n",
                     qPrintable(arguments[2]));
        return 1;
    }
    NotificationServer server(log);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is claimed, so a client that sees the name can
    // already call it. Only then is "ready" printed.
    if (!bus.registerObject(kPath, &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerService(kService)) {
        std::fprintf(stderr, "fake-notification-server: cannot own %s: %s\n", qPrintable(kService),
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    say("ready");

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    // One read may bring part of a line or several lines, so bytes gather in pending until a
    // newline comes. "invoke 3 default\ninv" emits the action for 3 and keeps "inv" for the next
    // read. End of input or a read error quits the event loop.
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t received = read(STDIN_FILENO, buffer, sizeof buffer);
        if (received <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, received);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            // The split gives at least one element even for a blank line, so words[0] exists. A
            // key with a space in it makes four words and is refused below.
            const QList<QByteArray> words = pending.left(end).simplified().split(' ');
            pending.remove(0, end + 1);
            bool ok = false;
            // ok stays false unless there are three words and the second is a number, so one test
            // covers both cases.
            const uint id = words.size() == 3 ? words[1].toUInt(&ok) : 0;
            if (words[0] != "invoke" || !ok) {
                std::fputs("fake-notification-server: expected \"invoke ID KEY\"\n", stderr);
                continue;
            }
            server.invoke(id, QString::fromUtf8(words[2]));
            say("invoked " + words[1]);
        }
    });
    return app.exec();
}

#include "fake_notification_server.moc"
