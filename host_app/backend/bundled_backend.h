#pragma once

#include "capture_native/host/plugin/backend_address.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace tarvelo::host_app {

// The backend the host runs for the UI module when no api_base_url is set: a
// `tarvelo-backend` process on 127.0.0.1 at a free port, started without waiting for it,
// known to be ready by the one line it prints, stopped with SIGTERM when this object goes and
// by the kernel when the host dies first. A backend that cannot start, does not say it is
// ready in time, or ends by itself is failed for good, with one message to show. Main thread
// only.
class BundledBackend : public QObject, public host::BackendAddress {
    Q_OBJECT
public:
    struct Options {
        QString program;
        // Created owner-only by the backend; empty when there is no per-user data folder.
        QString dataDir;
        // After --data-dir and --listen.
        QStringList extraArguments;
        std::chrono::milliseconds readyLimit = std::chrono::seconds(30);
        std::chrono::milliseconds stopLimit = std::chrono::seconds(5);
    };
    enum class State { notStarted, starting, ready, failed };

    explicit BundledBackend(Options options, QObject* parent = nullptr);
    // Stops the backend, waiting up to the stop limit before killing it.
    ~BundledBackend() override;

    void start();
    void stop();

    State state() const { return _state; }
    // Once ready: "http://127.0.0.1:PORT".
    const QString& baseUrl() const { return _baseUrl; }
    // Once failed: the message to show.
    const QString& problem() const { return _problem; }

    void whenKnown(std::function<void(const Answer&)> done) override;

    // The backend's ready line, or none when `line` is not one for a loopback http URL.
    static std::optional<QString> readyUrl(const QByteArray& line);

Q_SIGNALS:
    void changed();

private:
    void readOutput();
    void readErrors();
    void ended();
    void fail(const QString& problem);
    void settle();

    Options _options;
    QProcess _process;
    QTimer _readyTimer;
    State _state = State::notStarted;
    QString _baseUrl;
    QString _problem;
    QByteArray _output;
    QByteArray _errors;
    QString _lastError;
    bool _stopping = false;
    std::vector<std::function<void(const Answer&)>> _waiting;
};

// tarvelo-backend beside the host executable, its data in <host folder>/backend, its lexicon
// where the build or the install put it.
BundledBackend::Options desktopBackendOptions();

} // namespace tarvelo::host_app
