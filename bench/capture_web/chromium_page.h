#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>
#include <memory>

namespace tarvelo::bench {

// A headed Chromium showing one page in an app window at the screen's top left, driven over
// its DevTools protocol on 127.0.0.1. Throws std::runtime_error when it does not start or a
// command fails.
class ChromiumPage {
public:
    struct Options {
        QString url;
        QSize windowSize{1280, 900};
        double zoom = 1.0;
    };
    explicit ChromiumPage(const Options& options);
    ~ChromiumPage();
    ChromiumPage(const ChromiumPage&) = delete;
    ChromiumPage& operator=(const ChromiumPage&) = delete;

    // The value of a JavaScript expression, awaited when it is a promise.
    QJsonValue evaluate(const QString& expression);

private:
    QJsonObject command(const QString& method, const QJsonObject& params);
    QString pageSocketUrl(int port);

    QTemporaryDir _profile;
    QProcess _browser;
    std::unique_ptr<QWebSocket> _socket;
    int _nextId = 1;
};

} // namespace tarvelo::bench
