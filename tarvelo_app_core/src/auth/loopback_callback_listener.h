#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QVariantMap>
#include <chrono>
#include <functional>

class QTcpSocket;

namespace tarvelo::app_core::auth {

// The small HTTP listener on 127.0.0.1 that a browser comes back to after a sign-in page.
// It answers GET <callback path> with a page and announces the query's values; anything
// else gets a short error page and is closed. Every connection is held to a request head
// of `headBytes`, to `requestTime` from its start to its answer, and to `connections` at
// once (more are closed at once), so no local peer can hold memory or the listener.
// Main thread.
class LoopbackCallbackListener : public QObject {
    Q_OBJECT
public:
    struct Limits {
        qsizetype headBytes = 8 * 1024;
        int connections = 4;
        std::chrono::milliseconds requestTime{std::chrono::seconds(10)};
    };
    // The text of the page a callback with these query values gets.
    using PageText = std::function<QString(const QVariantMap& values)>;

    // `path` without its leading "/", such as "oauth2/callback".
    LoopbackCallbackListener(QString path, PageText pageText, Limits limits,
                             QObject* parent = nullptr);

    // Listens on 127.0.0.1 on a free port; false when it cannot.
    bool listen();
    // "http://127.0.0.1:<port>/<path>"
    QString callback() const;
    // Stops listening and drops every connection; nothing is announced after it.
    void close();

Q_SIGNALS:
    // A callback arrived; its page is on its way. The values are fully decoded.
    void callbackReceived(const QVariantMap& values);

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const QByteArray& head);
    static void respond(QTcpSocket* socket, int status, const QByteArray& reason,
                        const QString& text);

    QTcpServer _server;
    QString _path;
    PageText _pageText;
    Limits _limits;
    bool _closed = false;
};

} // namespace tarvelo::app_core::auth
