// Start to window: the app on a first run (an empty store, so its window shows at once) and
// a bare Qt window, alternated, each from its spawn until the X server maps its first
// top-level window. Then the app's resident memory a few seconds after its window came.
// Aims: the app within 1.5 times the bare window; at most 120 MB resident.
// Run it on an X display of its own (Xvfb); every run of the app gets fresh folders.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace {

constexpr int kRounds = 7;

// Watches the root window for top-level windows being mapped.
class MapWatch {
public:
    MapWatch() {
        _connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(_connection))
            return;
        _root = xcb_setup_roots_iterator(xcb_get_setup(_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(_connection, _root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(_connection);
    }
    ~MapWatch() { xcb_disconnect(_connection); }
    bool ok() const { return !xcb_connection_has_error(_connection); }

    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(_connection))
            std::free(event);
    }
    // True once a window is mapped within `timeoutMs`.
    bool waitForMap(int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(_connection)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped)
                    return true;
            }
            QThread::usleep(200);
        }
        return false;
    }

private:
    xcb_connection_t* _connection = nullptr;
    xcb_window_t _root = 0;
};

qint64 residentKb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

struct Run {
    double toWindowMs = -1;
    qint64 residentKb = -1;
};

Run start(MapWatch& watch, const QString& program, bool isolated, bool measureMemory) {
    QTemporaryDir home;
    QProcess process;
    process.setProgram(program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (isolated) {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                 "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = home.filePath(QString::fromLatin1(name));
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            environment.insert(QString::fromLatin1(name), folder);
        }
        // A session bus of nobody's: the app must not find the machine's services.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QStringLiteral("unix:path=/nonexistent/tarvelo-bench-bus"));
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    watch.drain();
    QElapsedTimer timer;
    timer.start();
    process.start();
    Run run;
    if (process.waitForStarted(5000) && watch.waitForMap(20000))
        run.toWindowMs = double(timer.nsecsElapsed()) / 1e6;
    if (measureMemory && run.toWindowMs >= 0) {
        QThread::sleep(3);
        run.residentKb = residentKb(process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MapWatch watch;
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !watch.ok()) {
        std::fprintf(stderr, "start bench: needs an X display of its own (Xvfb)\n");
        return 1;
    }
    std::vector<double> tarvelo;
    std::vector<double> bare;
    qint64 resident = -1;
    for (int round = 0; round < kRounds; ++round) {
        const Run bareRun = start(watch, QStringLiteral(TARVELO_BARE_WINDOW), false, false);
        const Run appRun =
            start(watch, QStringLiteral(TARVELO_HOST_EXECUTABLE), true, round == kRounds - 1);
        // The first of each only warms the disk cache.
        if (round == 0)
            continue;
        bare.push_back(bareRun.toWindowMs);
        tarvelo.push_back(appRun.toWindowMs);
        if (appRun.residentKb >= 0)
            resident = appRun.residentKb;
    }
    const double app_ = median(tarvelo);
    const double ref = median(bare);
    std::printf("start to window (median of %zu, alternated): app %.1f ms, bare Qt window %.1f "
                "ms, ratio %.2f (aim <= 1.5)\n",
                tarvelo.size(), app_, ref, ref > 0 ? app_ / ref : 0.0);
    std::printf("resident memory 3 s after the window: app %.1f MB (aim <= 120 MB), %d cores\n",
                double(resident) / 1024.0, QThread::idealThreadCount());
    return 0;
}
