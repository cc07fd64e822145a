#include "tests/e2e/desktop.h"

#include "platform/app_paths/app_paths.h"
#include "platform/text_recognition/tesseract_text_recognizer.h"
#include "platform/user_defaults/settings_user_defaults.h"
#include "tarvelo_local_store/src/local_store.h"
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

namespace tarvelo::e2e {
namespace {

// Small interface text reads far better enlarged.
constexpr int kReadScale = 2;

QString run(const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    const bool finished = process.waitForFinished(10000);
    if (ok)
        *ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

platform::TesseractTextRecognizer& recognizer() {
    static platform::TesseractTextRecognizer instance;
    return instance;
}

QString plain(QString text) {
    text.replace(QChar(0x2019), u'\'').replace(QChar(0x2018), u'\'');
    text.replace(QChar(0x201c), u'"').replace(QChar(0x201d), u'"');
    return text;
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
    return run({QStringLiteral("getactivewindow")}).trimmed();
}

QString waitForWindow(const QString& titlePattern, std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    while (true) {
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

bool xdotool(const QStringList& arguments) {
    bool ok = false;
    run(arguments, &ok);
    testing::drainEvents();
    return ok;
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
        QPainter(&sheet).drawImage(0, 0, image);
        image = sheet;
        sheetHeight *= 3;
    }
    const std::optional<platform::RecognizedLines> lines = recognizer().recognize(image);
    QList<ScreenLine> read;
    if (!lines)
        return read;
    const auto onScreen = [&](const QRectF& box) {
        return QRect(geometry.x() + int(box.x() * geometry.width()),
                     geometry.y() + int((1.0 - box.y() - box.height()) * sheetHeight),
                     int(box.width() * geometry.width()), int(box.height() * sheetHeight));
    };
    for (const auto& line : *lines) {
        ScreenLine screenLine{plain(line->text()), onScreen(line->box()), {}};
        const QString text = line->text();
        for (qsizetype i = 0; i < text.size();) {
            if (text[i].isSpace()) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < text.size() && !text[end].isSpace())
                ++end;
            if (const std::optional<QRectF> box = line->boxForRange(i, end))
                screenLine.words << qMakePair(plain(text.sliced(i, end - i)), onScreen(*box));
            i = end;
        }
        read << screenLine;
    }
    return read;
}

QString windowText(const QString& windowId) {
    QStringList lines;
    for (const ScreenLine& line : readWindowText(windowId))
        lines << line.text;
    return lines.join(u'\n');
}

bool waitForText(const QString& windowId, const QString& text, QString* seen,
                 std::chrono::milliseconds deadline) {
    QDeadlineTimer timer(deadline);
    const QString wanted = plain(text);
    QString last;
    while (true) {
        testing::drainEvents();
        last = windowText(windowId);
        if (last.contains(wanted))
            break;
        if (timer.hasExpired()) {
            if (seen)
                *seen = last;
            return false;
        }
        QThread::msleep(200);
    }
    if (seen)
        *seen = last;
    return true;
}

namespace {

// Where the lines show `words` one after another, or none.
std::optional<QRect> findWords(const QList<ScreenLine>& lines, const QStringList& words) {
    for (const ScreenLine& line : lines) {
        for (qsizetype first = 0; first + words.size() <= line.words.size(); ++first) {
            bool matches = true;
            for (qsizetype i = 0; i < words.size() && matches; ++i)
                matches = line.words[first + i].first.startsWith(words[i]);
            if (matches)
                return line.words[first].second.united(line.words[first + words.size() - 1].second);
        }
    }
    return std::nullopt;
}

} // namespace

bool clickText(const QString& windowId, const QString& text, std::chrono::milliseconds deadline) {
    const QStringList wanted = plain(text).split(u' ', Qt::SkipEmptyParts);
    QDeadlineTimer timer(deadline);
    while (true) {
        const QRect window = windowGeometry(windowId);
        // Light words on a dark button read only from the inverted image, and a button
        // among fields is often passed over in the whole window: read overlapping bands of
        // it then.
        QList<QRect> areas{window};
        constexpr int kBands = 6;
        const int step = window.height() / kBands;
        for (int band = 0; band + 1 < kBands; ++band)
            areas << QRect(window.x(), window.y() + band * step, window.width(), 2 * step);
        for (const QRect& area : areas) {
            for (const TextShade shade : {TextShade::DarkOnLight, TextShade::LightOnDark}) {
                if (const std::optional<QRect> span =
                        findWords(readScreenText(area, shade), wanted))
                    return clickAt(span->center());
            }
        }
        if (timer.hasExpired())
            return false;
        QThread::msleep(200);
        testing::drainEvents();
    }
}

bool clickLineEndingWith(const QString& windowId, const QString& ending) {
    for (const ScreenLine& line : readWindowText(windowId)) {
        if (line.text.trimmed().endsWith(ending))
            return clickAt(line.rect.center());
    }
    return false;
}

std::optional<QRect> filledArea(const QRect& area) {
    const QImage image = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage();
    constexpr int kReach = 3;
    constexpr int kDark = 128;
    QRect fill;
    for (int y = kReach; y < image.height() - kReach; ++y) {
        for (int x = kReach; x < image.width() - kReach; ++x) {
            bool dark = true;
            for (int dy = -kReach; dy <= kReach && dark; ++dy) {
                for (int dx = -kReach; dx <= kReach && dark; ++dx)
                    dark = image.pixelColor(x + dx, y + dy).lightness() < kDark;
            }
            if (dark)
                fill = fill.united(QRect(x, y, 1, 1));
        }
    }
    if (fill.isEmpty())
        return std::nullopt;
    return fill.adjusted(-kReach, -kReach, kReach, kReach).translated(area.topLeft());
}

bool clickButtonNear(const QString& windowId, const QString& anchor, const QString& text,
                     const std::function<QRect(const QRect& line, const QRect& window)>& around) {
    const QRect window = windowGeometry(windowId);
    for (const ScreenLine& line : readWindowText(windowId)) {
        if (!line.text.startsWith(anchor))
            continue;
        const std::optional<QRect> fill = filledArea(around(line.rect, window));
        if (!fill)
            continue;
        // The recogniser turns the button's inside light itself.
        for (const ScreenLine& part : readScreenText(*fill, TextShade::DarkOnLight)) {
            // Bold words in a button often read run together.
            if (QString(part.text).remove(u' ').startsWith(QString(text).remove(u' ')))
                return clickAt(fill->center());
        }
    }
    return false;
}

bool clickButtonBeside(const QString& windowId, const QString& anchor, const QString& text) {
    return clickButtonNear(windowId, anchor, text, [](const QRect& line, const QRect& window) {
        return QRect(line.right(), line.top() - 2 * line.height(), window.right() - line.right(),
                     5 * line.height());
    });
}

bool clickButtonBelow(const QString& windowId, const QString& anchor, const QString& text) {
    return clickButtonNear(windowId, anchor, text, [](const QRect& line, const QRect& window) {
        return QRect(line.left(), line.bottom(), window.right() - line.left(), 6 * line.height());
    });
}

bool recordShortcut(const QString& windowId, const QString& keys, const QString& display) {
    if (!pressKeys(keys) || !waitForText(windowId, display))
        return false;
    // The dialog's buttons over the dimmed page do not read back: Save stands under the
    // recorded keys' right end.
    for (const ScreenLine& line : readWindowText(windowId)) {
        for (const auto& [text, rect] : line.words) {
            if (text.contains(display))
                return clickAt(rect.bottomRight() + QPoint(-4, 50));
        }
    }
    return false;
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
        local_store::LocalStore store = local_store::LocalStore::open(path);
        for (const local_store::WordRow& row : store.activeWords()) {
            StoredWord word{row.surfaceUnit, {}};
            for (const local_store::ContextRow& context : store.contextsFor(row.clientRowId))
                word.contexts << context.contextText.value_or(QString());
            words << word;
        }
    } catch (const std::exception&) {
        words.clear();
    }
    return words;
}

} // namespace tarvelo::e2e
