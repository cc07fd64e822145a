/*
 * Drives the X display through short-lived xdotool and xprop processes, and reads results back
 * from their output, from screen grabs and from the word database. Window ids travel as the text
 * xdotool prints, so an id found by a search can be handed straight to the geometry, icon and
 * reading calls. A failed query generally shows up as an empty string, list or rectangle, which
 * lets callers poll until something appears. Reading text also needs a running QGuiApplication for
 * its screen.
 */
#include "tests/e2e/desktop.h"

#include "platform/app_paths/app_paths.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/user_defaults/settings_user_defaults.h"
#include "tarvelo_local_store/src/local_store.h"
#include "tests/e2e/plain_quotes.h"
#include "tests/support/async_wait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <exception>
#include <memory>
#include <optional>

namespace tarvelo::e2e {
namespace {

// Small interface text reads far better enlarged.
constexpr int kReadScale = 2;

// Blocks for up to ten seconds. Output is returned even when the command failed, so a caller that
// must tell failure from an empty answer has to pass ok.
QString run(const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    const bool finished = process.waitForFinished(10000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

platform::TesseractTextRecognizer& recognizer() {
    // Built on the first read and then shared by all later ones.
    static platform::TesseractTextRecognizer instance;
    return instance;
}

} // namespace

void seedUserDefaults(const QVariantMap& values) {
    platform::SettingsUserDefaults defaults;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        defaults.setValue(it.key(), it.value());
}

QStringList visibleWindows(const QString& titlePattern) {
    return run({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                titlePattern})
        .split(u'\n', Qt::SkipEmptyParts);
}

QString activeWindow() {
    // This asks for the window manager's active window, so it needs a manager that publishes one;
    // getwindowfocus asks the X server instead.
    return run({QStringLiteral("getactivewindow")}).trimmed();
}

QString waitForWindow(const QString& titlePattern, std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (true) {
        // The search comes before the deadline check, so even a zero deadline looks once. When
        // several windows match, the last id listed is returned.
        const QStringList ids = visibleWindows(titlePattern);
        if (!ids.isEmpty())
            return ids.last();
        if (timer.hasExpired())
            return {};
        QThread::msleep(100);
        testing::drainEvents();
    }
}

QRect windowGeometry(const QString& windowId) {
    // Starts with zero width and height, and stays so if xdotool fails. Moving an edge keeps the
    // size and setting a size keeps the top left corner, so the order of the output lines does not
    // matter.
    QRect rect;
    const QStringList lines =
        run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId})
            .split(u'\n');
    for (const QString& line : lines) {
        const QString key = line.section(u'=', 0, 0);
        const int value = line.section(u'=', 1).toInt();
        if (key == QLatin1String("X"))
            rect.moveLeft(value);
        else if (key == QLatin1String("Y"))
            rect.moveTop(value);
        else if (key == QLatin1String("WIDTH"))
            rect.setWidth(value);
        else if (key == QLatin1String("HEIGHT"))
            rect.setHeight(value);
    }
    return rect;
}

QString windowAt(const QPoint& screenPoint) {
    // xdotool reports only the window under the pointer, so the pointer has to go there first, and
    // it stays there afterwards.
    if (!movePointer(screenPoint))
        return {};
    const QStringList lines =
        run({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}).split(u'\n');
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("WINDOW=")))
            return line.section(u'=', 1);
    }
    return {};
}

QString overlayWithin(const QString& mainWindow, std::chrono::milliseconds deadline) {
    QString overlay;
    testing::holdsWithin(
        [&] {
            for (const QString& id : visibleWindows(QStringLiteral("^Tarvelo$"))) {
                // A window that closed after the search has no geometry, hence width 0, and is
                // passed over too.
                if (id != mainWindow && windowGeometry(id).width() > 200)
                    overlay = id;
            }
            return !overlay.isEmpty();
        },
        deadline);
    return overlay;
}

QString waitForOverlay(const QString& mainWindow, std::chrono::milliseconds deadline) {
    const QString overlay = overlayWithin(mainWindow, deadline);
    if (overlay.isEmpty())
        ADD_FAILURE() << "no overlay showed within " << deadline.count() << " ms";
    return overlay;
}

bool xdotool(const QStringList& arguments) {
    bool ok = false;
    run(arguments, &ok);
    // Lets the test's own windows handle the input before the caller looks at them.
    testing::drainEvents();
    return ok;
}

bool windowHasIcon(const QString& windowId) {
    QProcess process;
    process.start(QStringLiteral("xprop"),
                  {QStringLiteral("-id"), windowId, QStringLiteral("_NET_WM_ICON")});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return false;
    // xprop also exits with 0 when the property is missing, so the printed text decides.
    return QString::fromUtf8(process.readAllStandardOutput())
        .startsWith(QStringLiteral("_NET_WM_ICON(CARDINAL) = "));
}

bool pressKeys(const QString& keys) {
    return xdotool({QStringLiteral("key"), keys});
}

bool typeText(const QString& text) {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
}

bool movePointer(const QPoint& screenPoint) {
    return xdotool({QStringLiteral("mousemove"), QString::number(screenPoint.x()),
                    QString::number(screenPoint.y())});
}

bool clickAt(const QPoint& screenPoint) {
    // No click is sent if the move failed, as it would land wherever the pointer was.
    return movePointer(screenPoint) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

QList<ScreenLine> readWindowText(const QString& windowId, TextShade shade) {
    return readScreenText(windowGeometry(windowId), shade);
}

QList<ScreenLine> readScreenText(const QRect& geometry, TextShade shade) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || geometry.isEmpty())
        return {};
    // The screen's pixels over the window, as a person sees them.
    QImage image =
        screen->grabWindow(0, geometry.x(), geometry.y(), geometry.width(), geometry.height())
            .toImage()
            .scaled(geometry.size() * kReadScale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The recogniser turns a mostly dark image light again: the inverted grab goes on a white
    // sheet three times its height, so only what was light on dark reads as dark on light.
    int sheetHeight = geometry.height();
    if (shade == TextShade::LightOnDark) {
        image.invertPixels();
        QImage sheet(image.width(), image.height() * 3, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        // The temporary painter ends with this statement, so the sheet is finished before it
        // replaces the image.
        QPainter(&sheet).drawImage(0, 0, image);
        image = sheet;
        // Boxes are fractions of the whole sheet, so its height has to be counted in screen pixels
        // too.
        sheetHeight *= 3;
    }
    const std::optional<platform::RecognizedLines> lines = recognizer().recognize(image);
    QList<ScreenLine> read;
    if (!lines)
        return read;
    // Boxes run from 0 to 1 with y measured from the bottom, so y is flipped and the enlargement
    // cancels out. For an area at y 100, 40 high, on a sheet of 120, a box with y 0.75 and height
    // 0.125 starts at 100 + 0.125 * 120 = 115 and is 15 high.
    const auto onScreen = [&](const QRectF& box) {
        return QRect(geometry.x() + int(box.x() * geometry.width()),
                     geometry.y() + int((1.0 - box.y() - box.height()) * sheetHeight),
                     int(box.width() * geometry.width()), int(box.height() * sheetHeight));
    };
    for (const auto& line : *lines) {
        ScreenLine screenLine{plainQuotes(line->text()), onScreen(line->box()), {}};
        // Ranges index the recogniser's own text, so quotes are made plain only after a word is
        // cut out. "Save  as" gives the ranges 0 to 4 and 6 to 8.
        const QString text = line->text();
        for (qsizetype i = 0; i < text.size();) {
            if (text[i].isSpace()) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < text.size() && !text[end].isSpace())
                ++end;
            // A word without a box is missing from words but remains in the line's text.
            if (const std::optional<QRectF> box = line->boxForRange(i, end))
                screenLine.words << qMakePair(plainQuotes(text.sliced(i, end - i)), onScreen(*box));
            i = end;
        }
        read << screenLine;
    }
    return read;
}

QString moduleFolder() {
    return platform::app_paths::moduleFolder();
}

QList<StoredWord> readLocalStore() {
    const QString path =
        QDir(moduleFolder()).filePath(QString::fromLatin1(local_store::kDatabaseFileName));
    QList<StoredWord> words;
    if (!QFileInfo(path).isFile())
        return words;
    // The host writes the same file: a read that meets its lock answers nothing this time.
    try {
        // Opened afresh on each call, so a polling test sees what the host has written since.
        local_store::LocalStore store = local_store::LocalStore::open(path);
        for (const local_store::WordRow& row : store.activeWords()) {
            StoredWord word{row.surfaceUnit, {}};
            for (const local_store::ContextRow& context : store.contextsFor(row.clientRowId))
                word.contexts << context.contextText.value_or(QString());
            words << word;
        }
    } catch (const std::exception&) {
        // Drops words read before the error, so the caller gets the full list or none and can ask
        // again.
        words.clear();
    }
    return words;
}

} // namespace tarvelo::e2e
