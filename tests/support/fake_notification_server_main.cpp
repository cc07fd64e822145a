// fake-notification-server --log FILE: the desktop's notification server for end-to-end tests,
// on the session bus of its environment. It owns org.freedesktop.Notifications, appends every
// Notify it receives to FILE as one JSON line ({"id", "app_name", "replaces_id", "summary",
// "body", "actions", "hints"}) and prints "ready" once the name is its own. A line
// "invoke ID KEY" on its input emits ActionInvoked(ID, KEY), as a click on the notification's
// action KEY would, and answers "invoked ID". It ends when its input closes.
#include "tests/support/fake_notification_server.h"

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

void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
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
    tarvelo::testing::FakeNotificationServer server;
    server.capabilities << QStringLiteral("body-markup");
    server.onNotify = [&log](const tarvelo::testing::FakeNotificationServer::Received& got) {
        const QJsonObject line{{QStringLiteral("id"), qint64(got.id)},
                               {QStringLiteral("app_name"), got.appName},
                               {QStringLiteral("replaces_id"), qint64(got.replacesId)},
                               {QStringLiteral("summary"), got.summary},
                               {QStringLiteral("body"), got.body},
                               {QStringLiteral("actions"), QJsonArray::fromStringList(got.actions)},
                               {QStringLiteral("hints"), QJsonObject::fromVariantMap(got.hints)}};
        log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        log.flush();
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!server.registerOn(bus)) {
        std::fprintf(stderr, "fake-notification-server: cannot own the notification service: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    say("ready");

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t received = read(STDIN_FILENO, buffer, sizeof buffer);
        if (received <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, received);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).simplified().split(' ');
            pending.remove(0, end + 1);
            bool ok = false;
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
