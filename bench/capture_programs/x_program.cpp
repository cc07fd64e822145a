/*
 * Starts a program, polls xdotool until it names a visible window, and holds both until
 * destruction. The constructor returns only once it has a window id, which geometry hands to
 * xwininfo afresh on each call, so a moved or resized window is followed.
 */
#include "bench/capture_programs/x_program.h"

#include "bench/support/capture_runs.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <stdexcept>

namespace tarvelo::bench {
namespace {

// A tool that cannot start gives empty text, not an error: the constructor then searches again,
// and geometry reads zeros.
QString output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

XProgram::XProgram(const QString& program, const QStringList& arguments,
                   const QString& windowClass) {
    _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    _process.start(program, arguments);
    if (!_process.waitForStarted(5000))
        throw std::runtime_error("cannot start " + program.toStdString());
    QElapsedTimer timer;
    timer.start();
    while (_window.isEmpty() && timer.elapsed() < 10000) {
        const QStringList by =
            windowClass.isEmpty()
                ? QStringList{QStringLiteral("--pid"), QString::number(_process.processId())}
                : QStringList{QStringLiteral("--class"), windowClass};
        // The first id listed wins; with none, value(0) is an empty string and the loop goes on.
        _window =
            output(QStringLiteral("xdotool"),
                   QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + by)
                .split(u'\n', Qt::SkipEmptyParts)
                .value(0);
        settle();
    }
    // The destructor does not run after a throw here, but that of the _process member still does,
    // and it kills the program.
    if (_window.isEmpty())
        throw std::runtime_error(program.toStdString() + " shows no window");
    // Drawn once mapped; a PDF page or a manual takes a moment more.
    for (int i = 0; i < 8; ++i)
        settle();
}

XProgram::~XProgram() {
    _process.kill();
    _process.waitForFinished(3000);
}

QRect XProgram::geometry() const {
    const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), _window});
    // Allows a minus sign, for a window partly off the screen's left or top edge.
    const auto number = [&info](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) +
                                         QStringLiteral(":\\s+(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

} // namespace tarvelo::bench
